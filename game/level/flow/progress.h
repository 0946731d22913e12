#pragma once
#include "platform/core/component.h"
#include "platform/math/color.h"

// The inner zone of a pen: a sheep of this colour entering it is delivered. The first child of
// its node marks where the delivery coins appear.
class Progress : public Component {
public:
    COMPONENT_CLONE(Progress)
    ColorRGBA FlockAgentColor;
};
