#include "game/level/poolable_object_destroyer.h"

#include "framework/pooling/poolable_object.h"
#include "platform/scene_node.h"

void PoolableObjectDestroyer::Release(SceneNode& other) {
    if (auto* pooled = other.getComponent<VelmoEngine::Scripts::Pooling::PoolableObject>()) pooled->Destroy();
}
