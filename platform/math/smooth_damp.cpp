/*
 * Advances a damped spring by one step, with the same arithmetic for vectors and floats. Offset
 * and velocity shrink by one shared decay factor, and the new velocity goes back to the caller for
 * the next step.
 */
#include "platform/math/smooth_damp.h"

#include <algorithm>

namespace {
constexpr float kMinSmoothTime = 0.0001f;

// The decay factor e^-x of the spring over one step, by its usual cubic approximation.
float decay(float omega, float dt) {
    // With smoothTime 1 and dt 0.5, omega is 2, x is 1 and the result is 1 / 2.715 = 0.368, close
    // to e^-1.
    const float x = omega * dt;
    return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}
}  // namespace

Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime) {
    // Written as a negation so that a NaN deltaTime also returns here.
    if (!(deltaTime > 0.0f)) return current;
    const float omega = 2.0f / std::max(kMinSmoothTime, smoothTime);
    const float e = decay(omega, deltaTime);
    const Vec3 change = current - target;
    const Vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    Vec3 output = target + (change + temp) * e;
    // The product is positive when the output lies beyond the target as seen from current.
    if (glm::dot(target - current, output - target) > 0.0f) {
        output = target;
        velocity = Vec3(0, 0, 0);
    }
    return output;
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    const float omega = 2.0f / std::max(kMinSmoothTime, smoothTime);
    const float e = decay(omega, deltaTime);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    if ((target - current) * (output - target) > 0.0f) {
        output = target;
        velocity = 0.0f;
    }
    return output;
}
