/*
 * Events change only _pending, and onFrameStart copies it to _frame, which the frame's readers
 * use. Axis values follow the same two steps inside their own entries, so nothing fed in the
 * middle of a frame shows before the next one.
 */
#include "platform/input/input.h"

#include <algorithm>

Input::Input(Scene& /*scene*/) {}

void Input::pointerDown(Vec2 screen) {
    _pending.pointerPosition = screen;
    // A second press while held only moves the pointer; it must not count as a new one.
    if (_pending.pointerHeld) return;
    _pending.pointerHeld = true;
    _pending.pointerDown = true;
}

void Input::pointerMove(Vec2 screen) {
    _pending.pointerPosition = screen;
}

void Input::pointerUp(Vec2 screen) {
    _pending.pointerPosition = screen;
    // A release without a press moves the pointer but reports no up.
    if (!_pending.pointerHeld) return;
    _pending.pointerHeld = false;
    _pending.pointerUp = true;
}

void Input::keyDown(Key key) {
    const auto k = static_cast<size_t>(key);
    // Auto-repeat sends downs for a key already held: not a new press.
    if (key == Key::Unknown || _pending.keyHeld[k]) return;
    _pending.keyHeld[k] = true;
    _pending.keyDown[k] = true;
}

void Input::keyUp(Key key) {
    const auto k = static_cast<size_t>(key);
    if (key == Key::Unknown || !_pending.keyHeld[k]) return;
    _pending.keyHeld[k] = false;
    _pending.keyUp[k] = true;
}

Input::AxisValue* Input::findAxis(std::string_view name) {
    for (AxisValue& a : _axes)
        if (a.name == name) return &a;
    return nullptr;
}

void Input::setAxis(std::string_view name, float value) {
    AxisValue* a = findAxis(name);
    if (!a) {
        _axes.push_back(AxisValue{std::string(name)});
        a = &_axes.back();
    }
    a->pending = std::clamp(value, -1.0f, 1.0f);
    a->pendingSet = true;
}

void Input::clearAxis(std::string_view name) {
    // The entry stays for reuse; from the next latch on, axis() falls back to the keys.
    if (AxisValue* a = findAxis(name)) a->pendingSet = false;
}

void Input::releaseAll() {
    // Releases where the pointer already is, so the position doesn't jump. Whatever isn't held is
    // ignored by pointerUp and keyUp, so no false releases appear.
    pointerUp(_pending.pointerPosition);
    for (size_t k = 0; k < kKeyCount; ++k) keyUp(static_cast<Key>(k));
}

void Input::onFrameStart() {
    // The copy must come before the clearing, or the frame would lose its presses and releases.
    // Held flags and the position carry over, since they describe a state and not an event.
    _frame = _pending;
    _pending.pointerDown = false;
    _pending.pointerUp = false;
    _pending.keyDown.fill(false);
    _pending.keyUp.fill(false);
    for (AxisValue& a : _axes) {
        a.value = a.pending;
        a.set = a.pendingSet;
    }
}

float Input::keyAxis(Key positive, Key positiveAlt, Key negative, Key negativeAlt) const {
    float v = 0.0f;
    if (keyHeld(positive) || keyHeld(positiveAlt)) v += 1.0f;
    if (keyHeld(negative) || keyHeld(negativeAlt)) v -= 1.0f;
    return v;
}

float Input::axis(std::string_view name) const {
    // A set value wins over the keys even when it is 0.
    for (const AxisValue& a : _axes)
        if (a.name == name && a.set) return a.value;
    if (name == "Horizontal") return keyAxis(Key::Right, Key::D, Key::Left, Key::A);
    if (name == "Vertical") return keyAxis(Key::Up, Key::W, Key::Down, Key::S);
    return 0.0f;
}
