#pragma once
#include "platform/core/component.h"

// Lets an authored event (the end of an effect's animation) remove the effect's node.
class Die : public Component {
public:
    COMPONENT_CLONE(Die)

    // Destroys this node with everything on it and under it, at the end of the frame.
    void Destroy();
};
