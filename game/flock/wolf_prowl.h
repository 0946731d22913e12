#pragma once
#include "platform/core/component.h"

class FlockAgent;

// Keeps a wolf walking at `ProwlSpeed` during play while the dog does not touch it. The agent
// itself stands a wolf still whenever the dog leaves it; with this beside it the wolf keeps
// stalking instead, slower than a sheep flees, so that the dog has to guard the flock.
class WolfProwl : public Component {
public:
    COMPONENT_CLONE(WolfProwl)

    float ProwlSpeed = 0;

    void tick() override;
};
