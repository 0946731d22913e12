#pragma once
#include "platform/math/math_types.h"

// Whatever takes the primary pointer's events: the scene's Input, or a session that routes a
// press to the UI before it reaches Input. Screen positions are pixels from the bottom-left.
class PointerTarget {
public:
    virtual ~PointerTarget() = default;
    virtual void pointerDown(Vec2 screen) = 0;
    virtual void pointerMove(Vec2 screen) = 0;
    virtual void pointerUp(Vec2 screen) = 0;
};
