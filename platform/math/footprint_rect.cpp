/*
 * Answers containment, distance and bounds questions about a turned rectangle by moving the point
 * into the rectangle's own axes, where the test is an axis-aligned comparison. The one-shot
 * methods work out a fresh Turned, sine and cosine included, on each call, then pass the question
 * to it.
 */
#include "platform/math/footprint_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/math/deterministic_math.h"

FootprintRect::Turned FootprintRect::turned() const {
    const float r = glm::radians(yawDegrees);
    return Turned{center, halfExtents, dmath::cos(r), dmath::sin(r)};
}

bool FootprintRect::Turned::contains(const Vec2& xz) const {
    const Vec2 l = toLocal(xz);
    return std::abs(l.x) <= halfExtents.x && std::abs(l.y) <= halfExtents.y;
}

float FootprintRect::Turned::distanceTo(const Vec2& xz) const {
    const Vec2 l = toLocal(xz);
    // An axis on which the point lies within the box adds nothing: half extents (2, 1) and local
    // point (5, 0.5) give dx 3, dz 0 and distance 3.
    const float dx = std::max(std::abs(l.x) - halfExtents.x, 0.0f);
    const float dz = std::max(std::abs(l.y) - halfExtents.y, 0.0f);
    return std::sqrt(dx * dx + dz * dz);
}

Vec2 FootprintRect::toLocal(const Vec2& xz) const {
    return turned().toLocal(xz);
}

Vec2 FootprintRect::toWorld(const Vec2& local) const {
    const Turned t = turned();
    // This is the transpose of the rotation in Turned::toLocal, so the signs in the two must
    // change together.
    return center + Vec2(local.x * t.cosYaw + local.y * t.sinYaw, -local.x * t.sinYaw + local.y * t.cosYaw);
}

bool FootprintRect::contains(const Vec2& xz) const {
    return turned().contains(xz);
}

float FootprintRect::distanceTo(const Vec2& xz) const {
    return turned().distanceTo(xz);
}

Vec2 FootprintRect::boundsExtents() const {
    const Turned t = turned();
    const float c = std::abs(t.cosYaw), s = std::abs(t.sinYaw);
    return Vec2(c * halfExtents.x + s * halfExtents.y, s * halfExtents.x + c * halfExtents.y);
}

bool FootprintRect::isValid() const {
    return std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(yawDegrees) &&
           std::isfinite(halfExtents.x) && std::isfinite(halfExtents.y) && halfExtents.x >= 0 &&
           halfExtents.y >= 0;
}
