#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"

class SceneNode;

// Makes its node follow a target node's position (offset, per-axis masks, smoothing, distance
// limits) and rotation, in the hook that UpdateMode names.
class Follower : public Component {
public:
    // There is no 0: a follower left at 0 takes the local variant, like Local.
    enum class FollowType { World = 1, Local = 2 };
    enum class Modes { Tick = 0, PhysicsTick = 1, LateTick = 2 };

    COMPONENT_CLONE(Follower)

    bool FollowPosition = true;
    bool FollowRotation = true;
    Ref<SceneNode> Target;
    FollowType Type{};
    Vec3 Offset{0, 0, 0};
    bool AddInitialDistanceXToXOffset = false;
    bool AddInitialDistanceYToYOffset = false;
    bool AddInitialDistanceZToZOffset = false;
    bool InterpolatePosition = true;
    bool InterpolateRotation = true;
    // Fractions of the remaining distance (or rotation) per second.
    float FollowPositionSpeed = 10;
    float FollowRotationSpeed = 10;
    Modes UpdateMode = Modes::Tick;
    bool FollowPositionX = true;
    bool FollowPositionY = true;
    bool FollowPositionZ = true;
    bool UseMinimumDistanceBeforeFollow = false;
    float MinimumDistanceBeforeFollow = 1;
    bool UseMaximumDistance = false;
    float MaximumDistance = 1;

    void onBegin() override;
    virtual void Initialization();
    virtual void StopFollowing();
    virtual void StartFollowing();
    virtual void SetInitialPosition();
    virtual void SetOffset();
    void tick() override;
    void physicsTick() override;
    void lateTick() override;
    virtual void FollowLocalTargetPosition();
    virtual void FollowTargetPosition();
    virtual void FollowTargetRotation();

    void visitReferences(ReferenceVisitor& visitor) override;

protected:
    Vec3 _newTargetPosition{0, 0, 0};
    Vec3 _initialPosition{0, 0, 0};
    Vec3 _initialLocalPosition{0, 0, 0};
    Vec3 _lastTargetPosition{0, 0, 0};
    Vec3 _direction{0, 0, 0};
    Quat _newTargetRotation{1, 0, 0, 0};
    Quat _initialRotation{1, 0, 0, 0};

private:
    void followTarget();
    // Steps 2 to 5 of a move: the length to travel from `from` towards _newTargetPosition, with
    // _direction set on the way.
    float stepTowardsTarget(const Vec3& from);
};
