#pragma once
#include "framework/tools/singleton.h"
#include "platform/math/math_types.h"

namespace VelmoEngine::Scripts::Managers {

// Turns pointer drags into a steering input per frame. The values are the drag of this frame
// only, so they drop back to 0 as soon as the finger rests; the "Horizontal" and "Vertical" axes
// stand in wherever the pointer gave nothing.
class InputManager : public Tools::Singleton<InputManager> {
public:
    COMPONENT_CLONE(InputManager)

    // In [-1, 1], refreshed every tick.
    float TouchX = 0;
    float TouchY = 0;
    // Pixels of drag in one frame that give a full input of 1; must be positive.
    float SensitivityX = 0;
    float SensitivityY = 0;

    void tick() override;

private:
    // A non-positive sensitivity gives no drag input on its axis; said once per axis.
    float dragInput(float pixels, float sensitivity, bool& reported, const char* field);

    bool _isPressed = false;
    Vec3 _startingPosition{0, 0, 0};
    bool _reportedSensitivityX = false;
    bool _reportedSensitivityY = false;
};

}  // namespace VelmoEngine::Scripts::Managers
