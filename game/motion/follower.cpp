/*
 * Moves a node towards a target in one of three frame hooks. onBegin captures the start pose and
 * the offset; each follow step then builds an aim point, gets a direction and a length from
 * stepTowardsTarget, and translates the node. Aim and direction are shared members, so the aim
 * must be set before that call and the direction read after it.
 */
#include "game/motion/follower.h"

#include <algorithm>

#include "platform/core/reference_visitor.h"
#include "platform/core/scene_node.h"

void Follower::onBegin() {
    Initialization();
}

void Follower::Initialization() {
    SetInitialPosition();
    SetOffset();
}

void Follower::StopFollowing() {
    FollowPosition = false;
}

void Follower::StartFollowing() {
    FollowPosition = true;
    // Takes a new start pose, so masked axes in world mode now hold the place where following
    // resumed; Offset is left alone.
    SetInitialPosition();
}

void Follower::SetInitialPosition() {
    _initialLocalPosition = node().localPosition();
    _initialPosition = node().worldPosition();
    _initialRotation = node().worldRotation();
    _lastTargetPosition = node().worldPosition();
}

// A flagged axis replaces its authored offset: node x 5 and target x 2 give 3. The unflagged z
// branch changes Offset in place, so every further call lowers it again.
void Follower::SetOffset() {
    if (!Target) return;
    const Vec3 p = node().worldPosition();
    const Vec3 t = Target->worldPosition();
    if (AddInitialDistanceXToXOffset) Offset.x = p.x - t.x;
    if (AddInitialDistanceYToYOffset) Offset.y = p.y - t.y;
    // Authored scenes count on this: without the flag the z offset is lowered by 0.8 at start.
    if (AddInitialDistanceZToZOffset)
        Offset.z = p.z - t.z;
    else
        Offset.z -= 0.8f;
}

void Follower::tick() {
    if (!Target || UpdateMode != Modes::Tick) return;
    followTarget();
}

void Follower::physicsTick() {
    if (UpdateMode == Modes::PhysicsTick) followTarget();
}

void Follower::lateTick() {
    if (UpdateMode == Modes::LateTick) followTarget();
}

void Follower::followTarget() {
    // Rotation goes first because the local variant translates along the node's own axes, which
    // this call may have just turned.
    FollowTargetRotation();
    if (Type == FollowType::World)
        FollowTargetPosition();
    else
        FollowLocalTargetPosition();
}

float Follower::stepTowardsTarget(const Vec3& from) {
    const float d = glm::distance(from, _newTargetPosition);
    // Practically at the aim, the direction becomes zero, which avoids dividing by zero.
    _direction = d > 1e-5f ? (_newTargetPosition - from) / d : Vec3(0, 0, 0);
    float step = d;
    // The clamp prevents overshoot in a long frame: at speed 10, 0.02 s covers a fifth of the
    // distance and 0.5 s covers exactly all of it.
    if (InterpolatePosition) step = d * std::clamp(deltaTime() * FollowPositionSpeed, 0.0f, 1.0f);
    // Judges the distance left after the step: with 3 to go and a minimum of 1, a step of 2.5
    // would leave 0.5, so the node stays put.
    if (UseMinimumDistanceBeforeFollow && d - step < MinimumDistanceBeforeFollow) step = 0;
    // Comes last so that the maximum overrides smoothing and the minimum: 10 away with a maximum
    // of 4 gives a step of 6.
    if (UseMaximumDistance && d - step >= MaximumDistance) step = d - MaximumDistance;
    return step;
}

void Follower::FollowTargetPosition() {
    if (!Target || !FollowPosition) return;
    _newTargetPosition = Target->worldPosition() + Offset;
    // A masked axis aims at the captured start value, so a node displaced along it is drawn back.
    if (!FollowPositionX) _newTargetPosition.x = _initialPosition.x;
    if (!FollowPositionY) _newTargetPosition.y = _initialPosition.y;
    if (!FollowPositionZ) _newTargetPosition.z = _initialPosition.z;
    const float step = stepTowardsTarget(node().worldPosition());
    node().translate(_direction * step, Space::World);
}

// The aim is still a world position, but it is measured from the local position and the move
// goes along the node's own axes; the spaces agree only for an unrotated root node.
void Follower::FollowLocalTargetPosition() {
    if (!Target || !FollowPosition) return;
    const Vec3 local = node().localPosition();
    _newTargetPosition = Target->worldPosition() + Offset;
    // Here a masked axis aims at its present value and adds nothing to the distance, unlike in the
    // world variant.
    if (!FollowPositionX) _newTargetPosition.x = local.x;
    if (!FollowPositionY) _newTargetPosition.y = local.y;
    if (!FollowPositionZ) _newTargetPosition.z = local.z;
    const float step = stepTowardsTarget(local);
    node().translate(_direction * step, Space::Self);
}

void Follower::FollowTargetRotation() {
    if (!Target || !FollowRotation) return;
    _newTargetRotation = Target->worldRotation();
    if (!InterpolateRotation) {
        node().setWorldRotation(_newTargetRotation);
        return;
    }
    node().setWorldRotation(
        nlerp(node().worldRotation(), _newTargetRotation, deltaTime() * FollowRotationSpeed));
}

void Follower::visitReferences(ReferenceVisitor& visitor) {
    Component::visitReferences(visitor);
    visitor(Target);
}
