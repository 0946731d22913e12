/*
 * Each tick moves the node by the speed held when the tick begins and only then adds the
 * acceleration, so a gain in speed first shows one tick later.
 */
#include "framework/helpers/auto_mover.h"

namespace VelmoEngine::Scripts::Helpers {

void AutoMover::onCreate() {
    _initialSpeed = Speed;
}

void AutoMover::onActivate() {
    Speed = _initialSpeed;
}

void AutoMover::tick() {
    Move();
}

void AutoMover::Move() {
    const float dt = deltaTime();
    _movement = Direction * (Speed / 10.0f) * dt;
    node().translate(_movement, MovementSpace);
    Speed += Acceleration * dt;
}

void AutoMover::SetDirection(const Vec3& newDirection) {
    Direction = newDirection;
}

}  // namespace VelmoEngine::Scripts::Helpers
