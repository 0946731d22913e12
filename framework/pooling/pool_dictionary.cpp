/*
 * Keeps one pool per normalised key. A request is reduced to its key and looked up in the map;
 * only when that misses, and a template is there, is a pool made, which the vector owns and the
 * map points to. FreePools walks the vector, so it follows creation order.
 */
#include "framework/pooling/pool_dictionary.h"

#include "framework/pooling/object_pool.h"
#include "platform/core/log.h"
#include "platform/core/scene_node.h"

namespace VelmoEngine::Scripts::Pooling {

PoolDictionary::PoolDictionary(const PoolDictionary& other)
    : PoolRegistry(other), InitialObjectCount(other.InitialObjectCount) {}

PoolDictionary::~PoolDictionary() = default;

ObjectPool* PoolDictionary::FindPool(const std::string& key) const {
    const auto it = _byKey.find(key);
    return it == _byKey.end() ? nullptr : it->second;
}

ObjectPool* PoolDictionary::GetOrAddPool(SceneNode* templateNode,
                                         const std::optional<std::string>& poolName) {
    if (!templateNode && !poolName) {
        Log::error("GetOrAddPool: no template and no pool name given; no pool");
        return nullptr;
    }
    // A bare name skips PoolNameFor, which needs a node.
    const std::string key = PoolKey(templateNode ? PoolNameFor(*templateNode, poolName) : *poolName);
    if (ObjectPool* existing = FindPool(key)) return existing;
    if (!templateNode) {
        Log::error("GetOrAddPool: no pool named \"" + key + "\" and no template to make one from");
        return nullptr;
    }
    auto pool = std::make_unique<ObjectPool>(*templateNode, InitialObjectCount);
    ObjectPool* made = pool.get();
    _byKey.emplace(key, made);
    // The map's raw pointer stays good when the vector grows: moving a unique_ptr leaves the pool
    // itself in place.
    _pools.emplace_back(key, std::move(pool));
    return made;
}

void PoolDictionary::FreePools() {
    // Freeing runs deactivation hooks, which may make a pool: walk by index.
    for (size_t i = 0; i < _pools.size(); ++i) _pools[i].second->FreeAll();
}

}  // namespace VelmoEngine::Scripts::Pooling
