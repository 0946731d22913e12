#include "game/player/dynamic_joystick.h"

#include "platform/core/reference_visitor.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace {
// The handle may leave the centre by this share of the background's width.
constexpr float kHandleRadiusShare = 0.3f;
}  // namespace

void DynamicJoystick::SetRectangles(RectTransform* background, RectTransform* handle, RectTransform* canvas) {
    _joystickBG = background;
    _joystickHandle = handle;
    _canvas = canvas;
}

void DynamicJoystick::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_joystickBG);
    v(_joystickHandle);
    v(_canvas);
}

// The three checks are independent: a tap that goes down and up in one frame shows the
// joystick and hides it again before the frame ends.
void DynamicJoystick::tick() {
    const Input& input = scene().service<Input>();
    if (input.pointerDownThisFrame()) PlaceBackground();
    if (input.pointerHeld() && _joystickBG && _joystickBG->node().activeSelf()) FollowPointer();
    if (input.pointerUpThisFrame()) Reset();
}

void DynamicJoystick::PlaceBackground() {
    if (!_joystickBG) return;
    _joystickBG->node().setActive(true);
    if (!_canvas) return;
    Canvas::screenPointToLocalPointInRectangle(*_canvas, scene().service<Input>().pointerPosition(),
                                               _mainCamera, anchorPointBG);
    _joystickBG->setAnchoredPosition(anchorPointBG);
}

void DynamicJoystick::FollowPointer() {
    Canvas::screenPointToLocalPointInRectangle(*_joystickBG, scene().service<Input>().pointerPosition(),
                                               _mainCamera, anchorPointJ);
    const float radius = kHandleRadiusShare * _joystickBG->width();
    Vec2 handle = anchorPointJ;
    const float length = glm::length(handle);
    if (length > radius) handle *= radius / length;
    if (!_joystickHandle) return;
    _joystickHandle->setAnchoredPosition(handle);

    // Only the direction counts: a handle near the rim and one near the centre move alike.
    const Vec3& local = _joystickHandle->node().localPosition();
    const Vec3 ground(local.x, 0.0f, local.y);
    const float groundLength = glm::length(ground);
    _moveVector = groundLength > 1e-5f ? ground / groundLength : Vec3(0, 0, 0);
}

void DynamicJoystick::Reset() {
    if (_joystickHandle) _joystickHandle->node().setLocalPosition(Vec3(0, 0, 0));
    if (_joystickBG) _joystickBG->node().setActive(false);
    _moveVector = Vec3(0, 0, 0);
}
