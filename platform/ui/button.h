#pragma once
#include <functional>

#include "platform/core/component.h"
#include "platform/math/math_types.h"

class Canvas;
class RectTransform;

// A control on a UI rectangle whose click calls a bound operation.
class Button : public Component {
public:
    COMPONENT_CLONE(Button)

    bool interactable = true;
    // Bound by the scene builder to a game operation. A clone copies the binding as it is, still
    // pointing at what the original was bound to: bind a clone's button after instantiating it.
    std::function<void()> onClick;

    // A press of the button: calls onClick when the button is interactable and live (enabled, on
    // a node active in the hierarchy). True when an operation ran.
    bool click();

    // Whether `screenPoint` falls inside `rect` as `canvas` shows it.
    static bool hitTest(Vec2 screenPoint, const Canvas& canvas, const RectTransform& rect);
};
