#include "framework/pooling/bounds_size.h"

#include "platform/renderer.h"
#include "platform/scene_node.h"

namespace VelmoEngine::Scripts::Pooling {

std::optional<Vec3> BoundsSizeOf(const SceneNode& node) {
    // The physics layer has no collider class yet. When it has, a collider's world bounds come
    // first here, before the renderer's: pooled objects and spawners both measure through this.
    if (const auto* renderer = node.getComponent<Renderer>()) return renderer->worldBounds().size();
    return std::nullopt;
}

}  // namespace VelmoEngine::Scripts::Pooling
