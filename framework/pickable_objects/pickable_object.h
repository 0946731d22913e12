#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"

struct AudioClip;

namespace VelmoEngine::Scripts::PickableObjects {

// Something on the road that the runner character (a node with a CharacterController) collects:
// an effect where it was, the coin sound, and back to its pool or hidden.
class PickableObject : public Component {
public:
    COMPONENT_CLONE(PickableObject)

    // Cloned at the pickable's world pose on pick-up; may be empty.
    Ref<SceneNode> PickEffect;
    // Authored; the pick-up plays the sound manager's Coin sound instead.
    const AudioClip* PickSoundFx = nullptr;

    void onZoneEnter(Collider& other) override;
    // The pick-up; a derived pickable may do something else with what touched it.
    virtual void TriggerEnter(SceneNode& collidingObject);

    void visitReferences(ReferenceVisitor& v) override;
};

}  // namespace VelmoEngine::Scripts::PickableObjects
