#pragma once
#include "platform/core/ref.h"

class SceneNode;

namespace VelmoEngine::Scripts::Pooling {
class ObjectPool;
}

namespace VelmoEngine::Scripts::Spawner {

// One template entry of a spawner. It binds to the registry's pool of its template on first
// need and, when told so, refuses to grow that pool.
class PoolSettings {
public:
    PoolSettings() = default;
    // Copies the authored entry; the binding belongs to the entry it was made for.
    PoolSettings(const PoolSettings& other);
    PoolSettings& operator=(const PoolSettings& other);

    Ref<SceneNode> TemplateToPool;
    // Authored, but the registry decides how many clones a new pool pre-fills.
    int InitialSize = 1;
    bool PoolCanExpand = true;

    Pooling::ObjectPool* Pool() const { return _pool; }

    void Init();
    // An inactive clone at the origin, or null when the pool is exhausted and may not grow, or
    // when there is no pool at all (reported once).
    SceneNode* GetFromPool();

private:
    Pooling::ObjectPool* _pool = nullptr;
    bool _reportedNoPool = false;
};

}  // namespace VelmoEngine::Scripts::Spawner
