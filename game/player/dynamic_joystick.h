#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"

class Camera;
class RectTransform;

// A joystick that appears where the finger touches the screen. Its handle follows the finger
// within a fixed radius, and MoveVector is the handle's direction on the ground plane, always of
// length 1 or 0.
class DynamicJoystick : public Component {
public:
    COMPONENT_CLONE(DynamicJoystick)

    // Unit direction on the ground plane (y is always 0), (0, 0, 0) when idle: screen right is
    // world +x, screen up is world +z.
    const Vec3& MoveVector() const { return _moveVector; }

    // Hides the joystick, centres the handle and zeroes MoveVector.
    void Reset();

    void tick() override;
    void visitReferences(ReferenceVisitor& v) override;

    // Wiring by the scene builder. The handle is a child of the background anchored at its
    // centre; `canvas` is the rectangle the background is placed in.
    void SetRectangles(RectTransform* background, RectTransform* handle, RectTransform* canvas);
    // None for an overlay canvas. The camera belongs to a scene service that outlives us.
    void SetCamera(const Camera* camera) { _mainCamera = camera; }

private:
    void PlaceBackground();
    void FollowPointer();

    Ref<RectTransform> _joystickBG;
    Ref<RectTransform> _joystickHandle;
    Ref<RectTransform> _canvas;
    const Camera* _mainCamera = nullptr;
    Vec3 _moveVector{0, 0, 0};
    Vec2 anchorPointBG{0, 0};
    Vec2 anchorPointJ{0, 0};
};
