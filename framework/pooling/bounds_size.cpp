/*
 * Returns at the first component found, so a renderer of another size is ignored beside a
 * collider; bounds of zero size still count as a result.
 */
#include "framework/pooling/bounds_size.h"

#include "platform/core/scene_node.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer.h"

namespace VelmoEngine::Scripts::Pooling {

std::optional<Vec3> BoundsSizeOf(const SceneNode& node) {
    if (const auto* collider = node.getComponent<Collider>()) return collider->worldBounds().size();
    if (const auto* renderer = node.getComponent<Renderer>()) return renderer->worldBounds().size();
    return std::nullopt;
}

}  // namespace VelmoEngine::Scripts::Pooling
