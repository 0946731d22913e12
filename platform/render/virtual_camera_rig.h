#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/scene_service.h"
#include "platform/math/math_types.h"
#include "platform/render/camera.h"

class Scene;
class VirtualCamera;

// Drives the real camera from the virtual cameras of one scene. It runs after lateTick: each
// update moves every live virtual camera to its view, picks the live one of highest priority
// (ties: the one activated most recently) and puts the real camera on its view.
//
// When the chosen camera changes, the real camera blends from where it is now to the new view
// over the new camera's blend time (the default when it has none), eased in and out, in frame
// time. A blend that is interrupted therefore starts from the blended pose it had reached. The
// very first view is cut to, as there is nothing to blend from. With no live camera the real
// camera stays where it is. A view with framed points is backed away to hold them on the screen
// as the real camera's viewport is shaped now, and slid up or down to centre them in the room
// left over (see VirtualCamera::framedPoints).
class VirtualCameraRig : public SceneService {
public:
    explicit VirtualCameraRig(Scene& scene);

    // Seconds.
    float defaultBlendTime = 1.0f;

    Camera& camera() { return _camera; }
    const Camera& camera() const { return _camera; }
    // The camera chosen at the last update, or null.
    VirtualCamera* activeCamera() const { return _active; }
    bool isBlending() const { return _blending; }
    // Elapsed share of the current blend, 0..1 before easing; 1 when not blending.
    float blendProgress() const;

    void onAfterLateTick() override;
    void onNodeDestroyed(SceneNode& node) override;

    // Bookkeeping of VirtualCamera's lifecycle.
    void track(VirtualCamera& camera);
    void untrack(VirtualCamera& camera);
    void activate(VirtualCamera& camera);
    void deactivate(VirtualCamera& camera);

private:
    struct Pose {
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        float fieldOfView = 60.0f;
    };

    void update(float dt);
    VirtualCamera* choose() const;
    void beginTransitionTo(const VirtualCamera& next);
    void apply(const Pose& pose);
    Pose currentPose() const;
    Pose viewOf(const VirtualCamera& camera) const;
    // How far a framed view moves from its node to hold its points (VirtualCamera::framedPoints).
    Vec3 framingOffset(const VirtualCamera& camera, const Vec3& position, const Quat& rotation,
                       float fieldOfView) const;

    Scene& _scene;
    Camera _camera;
    // Every virtual camera that exists, live or not, so that targets that are destroyed can be
    // cleared even on cameras that are switched off.
    std::vector<VirtualCamera*> _tracked;
    std::vector<VirtualCamera*> _live;
    VirtualCamera* _active = nullptr;
    bool _hasShownView = false;
    bool _blending = false;
    Pose _blendFrom;
    float _blendDuration = 0.0f;
    float _blendElapsed = 0.0f;
    uint64_t _activationCount = 0;
    // Camera-space framed points, kept to spare an allocation per framed view and frame.
    mutable std::vector<Vec3> _framingScratch;
};
