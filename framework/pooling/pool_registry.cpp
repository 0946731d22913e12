/*
 * Picks the name a pool is shared under, reduces it to a key, and reaches the registry through the
 * scene's services. Choosing comes first and reducing second, so a clone and its template meet in
 * one pool.
 */
#include "framework/pooling/pool_registry.h"

#include "framework/pooling/poolable_object.h"
#include "platform/core/scene.h"
#include "platform/core/scene_node.h"

namespace VelmoEngine::Scripts::Pooling {

namespace {
// One pass, like a text replace: what a removal brings together is not searched again.
std::string removeAll(const std::string& text, const std::string& what) {
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    // `what` must not be empty: an empty match would never move `from` forward.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
        out.append(text, from, at - from);
        from = at + what.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}
}  // namespace

PoolRegistry::~PoolRegistry() = default;

PoolRegistry* PoolRegistry::Of(const Scene& scene) {
    return scene.services().lent<PoolRegistry>();
}

std::string PoolNameFor(const SceneNode& templateNode, const std::optional<std::string>& poolName) {
    if (poolName) return *poolName;
    const auto* pooled = templateNode.getComponent<PoolableObject>();
    if (pooled && !pooled->PoolName.empty()) return pooled->PoolName;
    return templateNode.name();
}

std::string PoolKey(const std::string& name) {
    // "Sheep (1)(Clone)" becomes "Sheep (1)", "Sheep(1)", then "Sheep"; "Sheep (2)" keeps its
    // number as "Sheep(2)".
    return removeAll(removeAll(removeAll(name, "(Clone)"), " "), "(1)");
}

}  // namespace VelmoEngine::Scripts::Pooling
