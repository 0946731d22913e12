#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"

class SceneNode;

// One view for the camera rig. The rig shows the live virtual camera of highest priority
// (ties go to the one activated last) and blends when that changes.
//
// The view is the camera's own node pose. With a follow target the rig first moves the node to
// the target plus `followOffset` (world space), lagging by `followDamping` seconds when that is
// set; with a look-at target it turns the node towards it. So the node always carries the view
// it shows, and a camera whose target is destroyed stays where it last was.
class VirtualCamera : public Component {
public:
    COMPONENT_CLONE(VirtualCamera)

    int priority = 10;
    Ref<SceneNode> follow;
    Ref<SceneNode> lookAt;
    Vec3 followOffset{0, 0, 0};
    // Roughly the seconds the camera takes to catch up with its follow target (critically
    // damped, no overshoot); 0 keeps it locked on.
    float followDamping = 0.0f;
    // Vertical, in degrees.
    float fieldOfView = 60.0f;
    // Seconds of the blend into this camera; the rig's default when empty.
    std::optional<float> blendTime;
    // World points this view keeps on the screen whatever its shape: the rig backs the camera
    // away along its forward axis, never nearer than the node, until every point lies inside
    // the screen less `framingMargins`, then slides it along its up axis to share out the room
    // left above and below them. The angle and the lens stay. Empty: the view is shown as placed.
    std::vector<Vec3> framedPoints;
    // Shares of the screen's width (left, right) and height (bottom, top) kept clear of the
    // framed points, each in [0, 0.45].
    struct Margins {
        float left = 0.03f;
        float right = 0.03f;
        float bottom = 0.03f;
        float top = 0.03f;
    } framingMargins;

    void onCreate() override;
    void onActivate() override;
    void onDeactivate() override;
    void onDestroy() override;
    void visitReferences(ReferenceVisitor& visitor) override;

private:
    friend class VirtualCameraRig;

    // Moves the node to the view of this frame; the rig calls it once per update.
    void updateView(float dt);

    Vec3 _followVelocity{0, 0, 0};
    // The first update after an activation jumps to the target instead of gliding in from
    // wherever the node was left.
    bool _snapToTarget = true;
    uint64_t _activationOrder = 0;
};
