#pragma once
#include "platform/core/component.h"
#include "platform/core/scene_node.h"
#include "platform/math/math_types.h"

namespace VelmoEngine::Scripts::Helpers {

// Moves its node along Direction at Speed / 10 units per second; Speed grows by Acceleration
// per second and starts again at its authored value on every activation.
class AutoMover : public Component {
public:
    COMPONENT_CLONE(AutoMover)

    float Speed = 0;
    float Acceleration = 0;
    // Used as authored, not normalised: its length scales the speed.
    Vec3 Direction{-1, 0, 0};
    Space MovementSpace = Space::World;

    const Vec3& Movement() const { return _movement; }

    void onCreate() override;
    void onActivate() override;
    void tick() override;
    virtual void Move();
    virtual void SetDirection(const Vec3& newDirection);

protected:
    Vec3 _movement{0, 0, 0};
    float _initialSpeed = 0;
};

}  // namespace VelmoEngine::Scripts::Helpers
