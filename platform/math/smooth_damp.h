#pragma once
#include "platform/math/math_types.h"

// Critically damped smoothing of `current` towards `target` (the usual closed-form
// approximation of a spring with a half-life tied to smoothTime, seconds). `velocity` is the
// caller's state and must be kept between calls. There is no maximum speed: the step grows with
// the distance. The result does not pass the target: when a step would cross it, it lands on
// the target and the velocity becomes zero.
//
// smoothTime <= 0 is taken as 0.0001 s; deltaTime <= 0 returns `current` with velocity unchanged.
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime);
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
