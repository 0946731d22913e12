/*
 * Binds a spawner entry to the registry's pool of its template and hands out instances from it.
 * Init makes the binding, and GetFromPool tries again while there is none; after that the stored
 * pointer is used. Assigning an entry drops the old binding, so the new template is looked up
 * afresh.
 */
#include "framework/spawner/pool_settings.h"

#include "framework/pooling/object_pool.h"
#include "framework/pooling/pool_registry.h"
#include "platform/core/log.h"
#include "platform/core/scene_node.h"

namespace VelmoEngine::Scripts::Spawner {

PoolSettings::PoolSettings(const PoolSettings& other)
    : TemplateToPool(other.TemplateToPool),
      InitialSize(other.InitialSize),
      PoolCanExpand(other.PoolCanExpand) {}

PoolSettings& PoolSettings::operator=(const PoolSettings& other) {
    // Without this check, assigning an entry to itself would lose its binding.
    if (this == &other) return *this;
    TemplateToPool = other.TemplateToPool;
    InitialSize = other.InitialSize;
    PoolCanExpand = other.PoolCanExpand;
    _pool = nullptr;
    _reportedNoPool = false;
    return *this;
}

void PoolSettings::Init() {
    if (!TemplateToPool || _pool) return;
    Pooling::PoolRegistry* registry = Pooling::PoolRegistry::Of(TemplateToPool->scene());
    if (!registry) return;
    // With no name given, the template decides the key, so entries whose templates share a key
    // share a pool.
    _pool = registry->GetOrAddPool(TemplateToPool, std::nullopt);
}

SceneNode* PoolSettings::GetFromPool() {
    if (!_pool) Init();
    if (!_pool) {
        // A spawner asks every interval or every frame; one line says enough.
        if (!_reportedNoPool) {
            Log::error(TemplateToPool ? "PoolSettings of \"" + TemplateToPool->name() +
                                            "\" has no pool: there is no pool registry (level manager)"
                                      : std::string("PoolSettings has no template to pool"));
        }
        _reportedNoPool = true;
        return nullptr;
    }
    if (!_pool->HasFreeInstance() && !PoolCanExpand) return nullptr;
    return &_pool->Get();
}

}  // namespace VelmoEngine::Scripts::Spawner
