/*
 * Computes one steering value per axis each tick: the pointer's movement since the last reference
 * point, scaled by dragInput, or the named axis when that gives 0. The reference point is set on
 * press and moved along after each drag, so movement is counted once.
 */
#include "framework/managers/input_manager.h"

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "platform/input/input.h"

namespace VelmoEngine::Scripts::Managers {

void InputManager::tick() {
    TouchX = 0;
    TouchY = 0;
    const Input& input = scene().service<Input>();
    const Vec3 position(input.pointerPosition(), 0.0f);

    if (input.pointerDownThisFrame()) {
        _startingPosition = position;
        _isPressed = true;
    }

    // Tested after the press, so a tap that starts and ends within one frame does not leave the
    // pointer held.
    if (input.pointerUpThisFrame()) {
        _isPressed = false;
    } else if (_isPressed) {
        const Vec3 drag = position - _startingPosition;
        if (drag.x != 0.0f || drag.y != 0.0f) {
            TouchX = dragInput(drag.x, SensitivityX, _reportedSensitivityX, "SensitivityX");
            TouchY = dragInput(drag.y, SensitivityY, _reportedSensitivityY, "SensitivityY");
            _startingPosition = position;
        }
    }

    if (TouchX == 0.0f) TouchX = input.axis("Horizontal");
    if (TouchY == 0.0f) TouchY = input.axis("Vertical");
}

float InputManager::dragInput(float pixels, float sensitivity, bool& reported, const char* field) {
    // With a sensitivity of 50, a drag of 20 pixels gives 0.4 and one of 80 is clamped to 1.
    if (sensitivity > 0.0f) return std::clamp(pixels / sensitivity, -1.0f, 1.0f);
    if (pixels != 0.0f && !reported) {
        reported = true;
        Log::error("InputManager on \"" + node().name() + "\": " + field + " is " +
                   std::to_string(sensitivity) + " but must be positive; drags along that axis are ignored");
    }
    return 0.0f;
}

}  // namespace VelmoEngine::Scripts::Managers
