#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"

class Puncher;

// A press button on the road: a box ("GameCube") pushed onto it presses it and fires its
// puncher, once per activation.
class PunchButton : public Component {
public:
    COMPONENT_CLONE(PunchButton)

    void onActivate() override;
    void onZoneEnter(Collider& other) override;
    void visitReferences(ReferenceVisitor& v) override;

    // Wiring of the authored puncher by the scene builder.
    void SetPuncher(Puncher* puncher) { _puncher = puncher; }

private:
    Ref<Puncher> _puncher;
};
