#pragma once
#include "platform/core/component.h"

// The character's coin collector, on one of its collider nodes: every coin that enters the
// volume is counted, sounded and sent back to its pool.
class Dog : public Component {
public:
    COMPONENT_CLONE(Dog)

    void onZoneEnter(Collider& other) override;
};
