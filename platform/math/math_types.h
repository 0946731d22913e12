#pragma once
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// y is up, x grows to the right, z grows forward. A node's forward axis is rotation * (0, 0, 1).
using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

// The single-precision value nearest 1e-10: the tolerance of approximate equality.
inline constexpr float kApproxEpsilonSq = 9.99999944e-11f;

bool approxEqual(const Vec3& a, const Vec3& b);
bool approxEqual(const Vec2& a, const Vec2& b);
bool isZero(const Vec3& v);
float sqrLength(const Vec3& v);

Quat identityQuat();
inline Vec3 forwardOf(const Quat& q) {
    return q * Vec3(0, 0, 1);
}
inline Vec3 rightOf(const Quat& q) {
    return q * Vec3(1, 0, 0);
}
inline Vec3 upOf(const Quat& q) {
    return q * Vec3(0, 1, 0);
}

// Euler angles in degrees, applied z first, then x, then y (roll, pitch, yaw).
Quat quatFromEuler(const Vec3& degrees);
// The inverse of quatFromEuler, each angle in [0, 360).
Vec3 eulerFromQuat(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
// Rotation whose forward axis is `forward` and whose up axis leans towards `up`.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// Component-wise interpolation of the quaternion, renormalised; t clamped to [0, 1].
Quat nlerp(const Quat& a, const Quat& b, float t);
Quat slerpClamped(const Quat& a, const Quat& b, float t);
// Spherical interpolation the short way round, t not clamped (an overshooting ease turns past b).
// glm's own slerp and angleAxis use the C library's sin and acos, whose last bits differ between
// builds; these use ours.
Quat slerp(const Quat& a, const Quat& b, float t);
// A turn of `radians` about an axis of length one.
Quat unitAxisTurn(float radians, const Vec3& unitAxis);

Vec3 lerpClamped(const Vec3& a, const Vec3& b, float t);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance);
Vec3 normalizedOrZero(const Vec3& v);

struct Bounds {
    Vec3 center{0, 0, 0};
    Vec3 extents{0, 0, 0};
    Vec3 size() const { return extents * 2.0f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    static Bounds fromMinMax(const Vec3& lo, const Vec3& hi);
    void encapsulate(const Vec3& point);
};
