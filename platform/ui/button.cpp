#include "platform/ui/button.h"

#include "platform/ui/rect_transform.h"

bool Button::click() {
    if (!interactable || !isLive() || !onClick) return false;
    // The operation may rebind or clear onClick; a copy keeps the running one alive.
    const std::function<void()> operation = onClick;
    operation();
    return true;
}

bool Button::hitTest(Vec2 screenPoint, const Canvas& canvas, const RectTransform& rect) {
    return rect.containsScreenPoint(canvas, screenPoint);
}
