#pragma once
#include "platform/math/math_types.h"

class PointerTarget;
class Scene;

// One finger on the screen as a driver of the game holds it: pressed at a point, dragged away
// from that point, lifted. Both the herding bot and the novice steer the joystick through it.
class Finger {
public:
    Finger(Scene& scene, PointerTarget& pointer) : _scene(scene), _pointer(pointer) {}

    // Presses at `pressAt` when the finger is up and answers false: the joystick appears under
    // the press, so a drag can only follow in the next frame. Answers true while it is held.
    bool hold(Vec2 pressAt);
    // Moves the held finger to the press point plus `offset` (pixels).
    void dragBy(Vec2 offset);
    void lift();
    bool held() const { return _held; }

private:
    Scene& _scene;
    PointerTarget& _pointer;
    bool _held = false;
    bool _pressedLastStep = false;
    Vec2 _pressAt{0, 0};
    Vec2 _pointerAt{0, 0};
};
