#include "framework/pooling/object_pool.h"

#include <algorithm>

#include "platform/scene.h"

namespace VelmoEngine::Scripts::Pooling {

ObjectPool::ObjectPool(SceneNode& templateNode, int initialSize) : TemplateToPool(&templateNode) {
    if (initialSize < 1) return;
    FreeInstances.reserve(static_cast<size_t>(initialSize));
    for (int i = 0; i < initialSize; ++i) FreeInstances.push_back(&Clone());
}

SceneNode& ObjectPool::Clone() {
    // An active template's clone runs onCreate and onActivate here, then onDeactivate below.
    SceneNode& clone = TemplateToPool->scene().instantiate(*TemplateToPool);
    clone.setActive(false);
    return clone;
}

void ObjectPool::Record(SceneNode& node) {
    if (_recorded.insert(&node).second) _instances.push_back(&node);
}

SceneNode& ObjectPool::Get() {
    return Get(Vec3(0, 0, 0), identityQuat());
}

SceneNode& ObjectPool::Get(const Vec3& position) {
    return Get(position, identityQuat());
}

SceneNode& ObjectPool::Get(const Vec3& position, const Quat& rotation) {
    SceneNode* node = nullptr;
    if (FreeInstances.empty()) {
        node = &Clone();
    } else {
        node = FreeInstances.back();
        FreeInstances.pop_back();
    }
    Record(*node);
    node->setActive(false);
    node->setWorldPosition(position);
    node->setWorldRotation(rotation);
    return *node;
}

void ObjectPool::Free(SceneNode& obj) {
    if (std::find(FreeInstances.begin(), FreeInstances.end(), &obj) != FreeInstances.end()) return;
    // Detaching first can make the node live for a moment (a clone under an inactive parent);
    // deactivating right after ends that.
    obj.setParent(nullptr, true);
    obj.setActive(false);
    FreeInstances.push_back(&obj);
}

void ObjectPool::FreeAll() {
    // A deactivation hook may take a clone and so grow the record: walk by index.
    for (size_t i = 0; i < _instances.size(); ++i) Free(*_instances[i]);
}

}  // namespace VelmoEngine::Scripts::Pooling
