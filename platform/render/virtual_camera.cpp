/*
 * Reports a virtual camera's life to the scene's rig, tracked from creation to destruction and
 * live between activation and deactivation, and poses its node on each update. Damped following
 * starts from the node's current position, so only the velocity is carried over.
 */
#include "platform/render/virtual_camera.h"

#include "platform/core/reference_visitor.h"
#include "platform/core/scene.h"
#include "platform/render/virtual_camera_rig.h"

namespace {
// The critically damped spring of Game Programming Gems 4 (ch. 1.10), in its usual
// closed-form approximation: stable for any dt and free of overshoot.
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt) {
    // Needs smoothTime above zero; updateView takes its snap branch when followDamping is 0 or
    // less.
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vec3 change = current - target;
    const Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    // From rest 1 unit away, with smoothTime 0.5 and dt 0.1, decay is about 0.67 and 1.4 * 0.67 =
    // 0.94 units remain.
    return target + (change + temp) * decay;
}
}  // namespace

void VirtualCamera::onCreate() {
    scene().service<VirtualCameraRig>().track(*this);
}

void VirtualCamera::onActivate() {
    _snapToTarget = true;
    _followVelocity = Vec3(0, 0, 0);
    scene().service<VirtualCameraRig>().activate(*this);
}

void VirtualCamera::onDeactivate() {
    if (auto* rig = scene().findService<VirtualCameraRig>()) rig->deactivate(*this);
}

void VirtualCamera::onDestroy() {
    if (auto* rig = scene().findService<VirtualCameraRig>()) rig->untrack(*this);
}

void VirtualCamera::visitReferences(ReferenceVisitor& visitor) {
    Component::visitReferences(visitor);
    visitor(follow);
    visitor(lookAt);
}

void VirtualCamera::updateView(float dt) {
    SceneNode& self = node();
    if (follow) {
        const Vec3 target = follow->worldPosition() + followOffset;
        if (_snapToTarget || followDamping <= 0.0f) {
            _followVelocity = Vec3(0, 0, 0);
            self.setWorldPosition(target);
        } else {
            self.setWorldPosition(
                smoothDamp(self.worldPosition(), target, _followVelocity, followDamping, dt));
        }
    }
    // Cleared even without a follow target, so one assigned later is glided to when damping is
    // set.
    _snapToTarget = false;
    if (!lookAt) return;
    // Measured after the move above, so the camera aims from where it now stands.
    const Vec3 direction = lookAt->worldPosition() - self.worldPosition();
    // Standing on the target there is no direction to look in: keep the last one.
    if (sqrLength(direction) < 1e-12f) return;
    self.setWorldRotation(lookRotation(direction));
}
