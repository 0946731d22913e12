#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

// The finish line of a runner course: the player's arrival swings its door open, which closes
// again _doorStartCloseTime seconds later; a spawner reaching the line stops spawning.
class FinishLine : public Component {
public:
    COMPONENT_CLONE(FinishLine)

    // A marker of the line for other code; the line itself does not use it.
    Ref<SceneNode> FinishPosition;

    void onActivate() override;
    void onZoneEnter(Collider& other) override;
    void visitReferences(ReferenceVisitor& v) override;

    // Every call opens the door and starts its own closing routine; earlier ones still run.
    void DoorOpen();

    // Wiring of the authored door by the scene builder.
    void SetDoor(SceneNode* door, float doorStartCloseTime);

private:
    Routine DoorClose();

    Ref<SceneNode> _door;
    float _doorStartCloseTime = 0;
};
