/*
 * Turns hold, drag and lift calls into pointer events, remembering the last point so that lift()
 * releases where the drag ended.
 */
#include "app/bot/finger.h"

#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/input/pointer_target.h"

bool Finger::hold(Vec2 pressAt) {
    // Something else let go of the pointer (the app was paused): press again.
    if (_held && !_pressedLastStep && !_scene.service<Input>().pointerHeld()) _held = false;
    // The check above therefore skips the first call after a press and applies from the second.
    _pressedLastStep = false;
    if (_held) return true;
    _pressAt = pressAt;
    _pointerAt = _pressAt;
    _pointer.pointerDown(_pressAt);
    _held = true;
    _pressedLastStep = true;
    return false;
}

void Finger::dragBy(Vec2 offset) {
    _pointerAt = _pressAt + offset;
    _pointer.pointerMove(_pointerAt);
}

void Finger::lift() {
    _pressedLastStep = false;
    if (!_held) return;
    _pointer.pointerUp(_pointerAt);
    _held = false;
}
