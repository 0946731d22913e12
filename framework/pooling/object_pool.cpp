#include "framework/pooling/object_pool.h"

#include "framework/pooling/poolable_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace VelmoEngine::Scripts::Pooling {

ObjectPool::ObjectPool(SceneNode& templateNode, int initialSize)
    : TemplateToPool(&templateNode), _scene(&templateNode.scene()), _templateName(templateNode.name()) {
    if (initialSize < 1) return;
    FreeInstances.reserve(static_cast<size_t>(initialSize));
    for (int i = 0; i < initialSize; ++i) {
        SceneNode& clone = Clone();
        FreeInstances.push_back(&clone);
        _free.insert(&clone);
    }
}

bool ObjectPool::HasFreeInstance() const {
    return FreeCount() > 0;
}

size_t ObjectPool::FreeCount() const {
    size_t n = 0;
    for (const Ref<SceneNode>& r : FreeInstances) n += r ? 1 : 0;
    return n;
}

SceneNode& ObjectPool::Clone() {
    if (!TemplateToPool) {
        Log::error("ObjectPool of \"" + _templateName +
                   "\": the template was destroyed; handing out an empty node");
        SceneNode& empty = _scene->createNode(_templateName + "(Clone)");
        empty.setActive(false);
        return empty;
    }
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
    while (!FreeInstances.empty() && !FreeInstances.back()) FreeInstances.pop_back();
    if (FreeInstances.empty()) {
        node = &Clone();
    } else {
        node = FreeInstances.back();
        FreeInstances.pop_back();
        _free.erase(node);
    }
    Record(*node);
    node->setActive(false);
    node->setWorldPosition(position);
    node->setWorldRotation(rotation);
    // Bound now, not at its first frame: a clone may be returned before it ever ticks.
    if (auto* pooled = node->getComponent<PoolableObject>()) pooled->BindOwnerPool();
    return *node;
}

void ObjectPool::Free(SceneNode& obj) {
    if (_free.count(&obj)) return;
    // Deactivated before it is detached, so that a clone under an inactive parent does not come
    // alive for a moment on its way to the scene root.
    obj.setActive(false);
    obj.setParent(nullptr, true);
    FreeInstances.push_back(&obj);
    _free.insert(&obj);
}

void ObjectPool::FreeAll() {
    // A deactivation hook may take a clone and so grow the record: walk by index.
    for (size_t i = 0; i < _instances.size(); ++i)
        if (SceneNode* n = _instances[i]) Free(*n);
}

}  // namespace VelmoEngine::Scripts::Pooling
