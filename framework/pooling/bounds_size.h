#pragma once
#include <optional>

#include "platform/math/math_types.h"

class SceneNode;

namespace VelmoEngine::Scripts::Pooling {

// World-space size (twice the extents) of the node's own bounds: its collider's when it has
// one, else its renderer's; nothing when it has neither. Children are not looked at.
std::optional<Vec3> BoundsSizeOf(const SceneNode& node);

}  // namespace VelmoEngine::Scripts::Pooling
