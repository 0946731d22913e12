/*
 * Both ways of losing contact, leaving a zone and ending a bump, lead to one release step, which
 * hands a pooled node back through its own Destroy call.
 */
#include "game/level/flow/poolable_object_destroyer.h"

#include "framework/pooling/poolable_object.h"
#include "platform/core/scene_node.h"
#include "platform/physics/collider.h"

void PoolableObjectDestroyer::onZoneExit(Collider& other) {
    Release(other.node());
}

void PoolableObjectDestroyer::onBumpEnd(const Collision& collision) {
    Release(collision.otherNode());
}

void PoolableObjectDestroyer::Release(SceneNode& other) {
    if (auto* pooled = other.getComponent<VelmoEngine::Scripts::Pooling::PoolableObject>()) pooled->Destroy();
}
