#include "framework/pooling/bounds_size.h"

#include "platform/collider.h"
#include "platform/renderer.h"
#include "platform/scene_node.h"

namespace VelmoEngine::Scripts::Pooling {

std::optional<Vec3> BoundsSizeOf(const SceneNode& node) {
    if (const auto* collider = node.getComponent<Collider>()) return collider->worldBounds().size();
    if (const auto* renderer = node.getComponent<Renderer>()) return renderer->worldBounds().size();
    return std::nullopt;
}

}  // namespace VelmoEngine::Scripts::Pooling
