/*
 * Handles a pick-up from the zone event to the pickable's removal. onZoneEnter passes on the node
 * that owns the collider, and TriggerEnter ignores it unless it has a CharacterController. The
 * effect and the sound are started from the scene and the sound manager, so neither depends on
 * this node staying active.
 */
#include "framework/pickable_objects/pickable_object.h"

#include "framework/characters/character_controller.h"
#include "framework/managers/sound_manager.h"
#include "framework/pooling/poolable_object.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"

namespace VelmoEngine::Scripts::PickableObjects {

void PickableObject::onZoneEnter(Collider& other) {
    TriggerEnter(other.node());
}

void PickableObject::TriggerEnter(SceneNode& collidingObject) {
    if (!collidingObject.getComponent<Characters::CharacterController>()) return;

    SceneNode& self = node();
    if (PickEffect) scene().instantiate(*PickEffect, self.worldPosition(), self.worldRotation());

    // Asking for the instance would make an empty sound manager when the scene has none.
    if (Managers::SoundManager::HasInstance()) {
        auto* sound = Managers::SoundManager::Instance();
        // This draw just tests for a clip; the routine draws its own. The arguments choose the
        // ordinary effects channel and shared volume, so a second overlapping coin plays at half.
        if (sound->Coin.Clip(scene().random())) sound->PlaySound(sound->Coin, false, true, 1.0f);
    }

    if (auto* pooled = self.getComponent<Pooling::PoolableObject>()) {
        pooled->Destroy();
        return;
    }
    self.setActive(false);
}

void PickableObject::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(PickEffect);
}

}  // namespace VelmoEngine::Scripts::PickableObjects
