#include "framework/pooling/poolable_object.h"

#include "framework/pooling/bounds_size.h"
#include "framework/pooling/object_pool.h"
#include "framework/pooling/pool_registry.h"
#include "platform/core/scene_node.h"

namespace VelmoEngine::Scripts::Pooling {

PoolableObject::PoolableObject(const PoolableObject& other)
    : Component(other), LifeTime(other.LifeTime), PoolName(other.PoolName) {}

void PoolableObject::Destroy() {
    if (_objectPool) _objectPool->Free(node());
}

void PoolableObject::onActivate() {
    if (const auto size = BoundsSizeOf(node())) _size = *size;
    if (LifeTime > 0) schedule(LifeTime, [this] { Destroy(); });
}

void PoolableObject::onDeactivate() {
    cancelScheduled();
}

void PoolableObject::onBegin() {
    BindOwnerPool();
}

void PoolableObject::BindOwnerPool() {
    PoolRegistry* registry = PoolRegistry::Of(scene());
    if (!registry) return;
    // Keyed on this node and PoolName even when that is empty: a template that should come
    // back to its own pool carries that pool's key as its PoolName.
    _objectPool = registry->GetOrAddPool(&node(), PoolName);
}

}  // namespace VelmoEngine::Scripts::Pooling
