#include "platform/render/virtual_camera_rig.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/trigonometric.hpp>

#include "platform/core/scene.h"
#include "platform/render/virtual_camera.h"

namespace {
// Cubic ease in-out (smoothstep): slow out of the old view, slow into the new one.
float easeInOut(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// The lens of an authored camera is trusted but kept drawable, rather than logged every frame.
float drawableFieldOfView(float degrees) {
    return std::clamp(degrees, 1.0f, 179.0f);
}

void eraseFrom(std::vector<VirtualCamera*>& list, const VirtualCamera* camera) {
    list.erase(std::remove(list.begin(), list.end(), camera), list.end());
}
}  // namespace

VirtualCameraRig::VirtualCameraRig(Scene& scene) : _scene(scene) {}

float VirtualCameraRig::blendProgress() const {
    if (!_blending) return 1.0f;
    return std::clamp(_blendElapsed / _blendDuration, 0.0f, 1.0f);
}

void VirtualCameraRig::onAfterLateTick() {
    update(_scene.clock().frameDeltaTime);
}

void VirtualCameraRig::onNodeDestroyed(SceneNode& node) {
    for (VirtualCamera* camera : _tracked) {
        if (camera->follow == &node) camera->follow = nullptr;
        if (camera->lookAt == &node) camera->lookAt = nullptr;
    }
}

void VirtualCameraRig::track(VirtualCamera& camera) {
    if (std::find(_tracked.begin(), _tracked.end(), &camera) == _tracked.end()) _tracked.push_back(&camera);
}

void VirtualCameraRig::untrack(VirtualCamera& camera) {
    deactivate(camera);
    eraseFrom(_tracked, &camera);
}

void VirtualCameraRig::activate(VirtualCamera& camera) {
    camera._activationOrder = ++_activationCount;
    if (std::find(_live.begin(), _live.end(), &camera) == _live.end()) _live.push_back(&camera);
}

void VirtualCameraRig::deactivate(VirtualCamera& camera) {
    eraseFrom(_live, &camera);
    // The real camera keeps the pose it has; the next chosen camera blends from there.
    if (_active == &camera) _active = nullptr;
}

VirtualCamera* VirtualCameraRig::choose() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* camera : _live) {
        if (!best || camera->priority > best->priority ||
            (camera->priority == best->priority && camera->_activationOrder > best->_activationOrder))
            best = camera;
    }
    return best;
}

VirtualCameraRig::Pose VirtualCameraRig::viewOf(const VirtualCamera& camera) const {
    const SceneNode& node = camera.node();
    Pose pose{node.worldPosition(), node.worldRotation(), drawableFieldOfView(camera.fieldOfView)};
    if (camera.framedPoints.empty()) return pose;
    pose.position += framingOffset(camera, pose.position, pose.rotation, pose.fieldOfView);
    return pose;
}

Vec3 VirtualCameraRig::framingOffset(const VirtualCamera& camera, const Vec3& position, const Quat& rotation,
                                     float fieldOfView) const {
    const float tanV = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float tanH = tanV * _camera.aspect();
    const VirtualCamera::Margins& m = camera.framingMargins;
    auto share = [](float v) { return std::clamp(v, 0.0f, 0.45f); };
    // A margin of share s keeps points within (1 - 2s) of the half-screen on that side: these
    // are the slopes (offset over depth) each side allows.
    const float left = tanH * (1.0f - 2.0f * share(m.left)), right = tanH * (1.0f - 2.0f * share(m.right));
    const float bottom = tanV * (1.0f - 2.0f * share(m.bottom)), top = tanV * (1.0f - 2.0f * share(m.top));
    const Quat toCamera = glm::inverse(rotation);
    std::vector<Vec3>& local = _framingScratch;
    local.clear();
    for (const Vec3& p : camera.framedPoints) local.push_back(toCamera * (p - position));

    // Backed away by d, a point at (x, y, z) in camera space keeps inside the sides while
    // -left (z + d) <= x <= right (z + d). Up and down the camera may also slide by s, which
    // keeps y - s within -bottom (z + d) .. top (z + d); some s serves every point once
    // y_i - y_j <= top (z_i + d) + bottom (z_j + d) for every pair.
    float back = 0.0f;
    for (const Vec3& p : local) back = std::max({back, p.x / right - p.z, -p.x / left - p.z});
    for (const Vec3& p : local)
        for (const Vec3& q : local)
            back = std::max(back, (p.y - q.y - top * p.z - bottom * q.z) / (top + bottom));

    // Of the slides that fit, the one that leaves as much room on the screen above the points
    // as below them: the room above grows with s and the room below shrinks, so halve.
    float lo = -std::numeric_limits<float>::infinity(), hi = std::numeric_limits<float>::infinity();
    for (const Vec3& p : local) {
        lo = std::max(lo, p.y - top * (p.z + back));
        hi = std::min(hi, p.y + bottom * (p.z + back));
    }
    if (!(lo <= hi)) return rotation * Vec3(0.0f, 0.0f, -back);
    auto roomAboveLessBelow = [&](float slide) {
        float above = std::numeric_limits<float>::infinity(), below = above;
        for (const Vec3& p : local) {
            const float slope = (p.y - slide) / (p.z + back);
            above = std::min(above, top - slope);
            below = std::min(below, bottom + slope);
        }
        return above - below;
    };
    for (int i = 0; i < 40; ++i) {
        const float mid = 0.5f * (lo + hi);
        if (roomAboveLessBelow(mid) < 0.0f)
            lo = mid;
        else
            hi = mid;
    }
    return rotation * Vec3(0.0f, 0.5f * (lo + hi), -back);
}

VirtualCameraRig::Pose VirtualCameraRig::currentPose() const {
    return Pose{_camera.position(), _camera.rotation(), _camera.fieldOfView()};
}

void VirtualCameraRig::apply(const Pose& pose) {
    _camera.setPose(pose.position, pose.rotation);
    _camera.setFieldOfView(pose.fieldOfView);
}

void VirtualCameraRig::beginTransitionTo(const VirtualCamera& next) {
    const float duration = next.blendTime ? *next.blendTime : defaultBlendTime;
    _blending = _hasShownView && duration > 0.0f;
    if (!_blending) return;
    _blendFrom = currentPose();
    _blendDuration = duration;
    _blendElapsed = 0.0f;
}

void VirtualCameraRig::update(float dt) {
    // Views first, so that a blend heads for where the new camera is this frame.
    for (VirtualCamera* camera : _live) camera->updateView(dt);

    VirtualCamera* chosen = choose();
    if (!chosen) {
        _active = nullptr;
        _blending = false;
        return;
    }
    if (chosen != _active) beginTransitionTo(*chosen);
    _active = chosen;
    _hasShownView = true;

    const Pose target = viewOf(*chosen);
    if (!_blending) {
        apply(target);
        return;
    }
    // The frame that notices the change counts: the change happened during it.
    _blendElapsed += dt;
    const float t = std::min(_blendElapsed / _blendDuration, 1.0f);
    // Summed frame times fall a hair short of the duration (sixty frames of 1/60 s), which would
    // hold the blend open for one more frame.
    constexpr float kEndSlack = 1e-5f;
    if (t >= 1.0f - kEndSlack) {
        _blending = false;
        apply(target);
        return;
    }
    const float e = easeInOut(t);
    apply(Pose{glm::mix(_blendFrom.position, target.position, e),
               slerpClamped(_blendFrom.rotation, target.rotation, e),
               _blendFrom.fieldOfView + (target.fieldOfView - _blendFrom.fieldOfView) * e});
}
