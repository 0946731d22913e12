/*
 * Compares vectors, builds and blends rotations, and moves points, with trigonometry taken from
 * dmath. Rotations given by angle go through unitAxisTurn, and slerpClamped limits t before
 * handing over to slerp. Axes and directions too short to normalise get a fixed fallback instead
 * of a division by almost zero.
 */
#include "platform/math/math_types.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/math/deterministic_math.h"

namespace {
float sqr(float v) {
    return v * v;
}

float wrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // Adding 360 to a tiny negative remainder such as -1e-6 rounds to exactly 360 in float, which
    // would fall outside [0, 360).
    if (a >= 360.0f) a -= 360.0f;
    return a;
}
}  // namespace

bool approxEqual(const Vec3& a, const Vec3& b) {
    // Both sides are squared, so points closer than about 1e-5 count as equal, and a NaN component
    // makes the result false.
    return sqr(a.x - b.x) + sqr(a.y - b.y) + sqr(a.z - b.z) < kApproxEpsilonSq;
}

bool approxEqual(const Vec2& a, const Vec2& b) {
    return sqr(a.x - b.x) + sqr(a.y - b.y) < kApproxEpsilonSq;
}

bool isZero(const Vec3& v) {
    return approxEqual(v, Vec3(0, 0, 0));
}

float sqrLength(const Vec3& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

Quat identityQuat() {
    return Quat(1, 0, 0, 0);
}

Quat angleAxis(float degrees, const Vec3& axis) {
    const float len = glm::length(axis);
    if (len < 1e-6f) return identityQuat();
    return unitAxisTurn(glm::radians(degrees), axis / len);
}

Quat quatFromEuler(const Vec3& degrees) {
    const Quat qx = unitAxisTurn(glm::radians(degrees.x), Vec3(1, 0, 0));
    const Quat qy = unitAxisTurn(glm::radians(degrees.y), Vec3(0, 1, 0));
    const Quat qz = unitAxisTurn(glm::radians(degrees.z), Vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

Vec3 eulerFromQuat(const Quat& qIn) {
    // For R = Ry * Rx * Rz: m12 = -sin(x), m02 = sin(y)cos(x), m22 = cos(y)cos(x),
    // m10 = cos(x)sin(z), m11 = cos(x)cos(z) (row, column).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // glm indexes a matrix by column first, so the swap lets the formulas above be read as (row,
    // column).
    auto at = [&](int row, int col) { return m[col][row]; };
    // Rounding can carry the element just past 1, where asin would give NaN.
    const float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    const float x = dmath::asin(sx);
    float y, z;
    // Within about a quarter degree of straight up or down cos(x) nearly vanishes, leaving both
    // atan2 calls with arguments close to zero.
    if (std::abs(sx) < 0.99999f) {
        y = dmath::atan2(at(0, 2), at(2, 2));
        z = dmath::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: fold the roll into the yaw.
        z = 0.0f;
        // With z taken as 0 the first column of R is (cos(y), 0, -sin(y)), which still gives the
        // yaw.
        y = dmath::atan2(-at(2, 0), at(0, 0));
    }
    return Vec3(wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z)));
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return identityQuat();
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight along up: any right axis will do, keep it stable.
        r = glm::cross(Vec3(0, 0, 1), f);
        // The z axis fails as well when forward and up both lie along it.
        if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
    }
    // The cross product is shorter than one unless up is a unit vector at right angles to f. Once
    // r is unit length, u needs no normalising.
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quat nlerp(const Quat& a, const Quat& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    Quat bb = b;
    // q and -q are the same rotation; flipping b when the dot product is negative blends along the
    // shorter arc.
    if (glm::dot(a, b) < 0) bb = -b;
    const Quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                 a.z + (bb.z - a.z) * t);
    return glm::normalize(r);
}

Quat slerpClamped(const Quat& a, const Quat& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    Quat bb = b;
    if (glm::dot(a, b) < 0) bb = -b;
    return glm::normalize(slerp(a, bb, t));
}

Quat slerp(const Quat& a, const Quat& b, float t) {
    float cosAngle = glm::dot(a, b);
    Quat to = b;
    if (cosAngle < 0.0f) {
        to = -b;
        cosAngle = -cosAngle;
    }
    // Nearly the same rotation: sin(angle) would divide by almost nothing.
    if (cosAngle > 1.0f - std::numeric_limits<float>::epsilon()) {
        return Quat(a.w + (to.w - a.w) * t, a.x + (to.x - a.x) * t, a.y + (to.y - a.y) * t,
                    a.z + (to.z - a.z) * t);
    }
    const float angle = dmath::acos(cosAngle);
    // The angle between the quaternions is half the turn between the rotations. For a 90 degree
    // turn it is 45, and t = 0.5 weighs both ends by sin(22.5) / sin(45) = 0.541.
    return (dmath::sin((1.0f - t) * angle) * a + dmath::sin(t * angle) * to) / dmath::sin(angle);
}

// The axis is used as given, so one that is not unit length yields a quaternion that is not a pure
// rotation.
Quat unitAxisTurn(float radians, const Vec3& unitAxis) {
    const float half = radians * 0.5f;
    const float s = dmath::sin(half);
    return Quat(dmath::cos(half), unitAxis.x * s, unitAxis.y * s, unitAxis.z * s);
}

Vec3 lerpClamped(const Vec3& a, const Vec3& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    const Vec3 d = target - current;
    const float dist = glm::length(d);
    // The zero test matters when maxDistance is negative: the first comparison then fails and d /
    // dist would divide by zero.
    if (dist <= maxDistance || dist == 0.0f) return target;
    return current + d / dist * maxDistance;
}

Vec3 normalizedOrZero(const Vec3& v) {
    const float len = glm::length(v);
    if (len > 1e-5f) return v / len;
    return Vec3(0, 0, 0);
}

Bounds Bounds::fromMinMax(const Vec3& lo, const Vec3& hi) {
    return Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// A default Bounds is a single point at the origin, which stays enclosed as it grows. Start from
// fromMinMax(p, p) to bound only the given points.
void Bounds::encapsulate(const Vec3& point) {
    *this = fromMinMax(glm::min(min(), point), glm::max(max(), point));
}
