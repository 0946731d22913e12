#pragma once
#include "platform/math/math_types.h"

// The points p with dot(normal, p) + distance == 0. A zero normal makes a degenerate plane whose
// closest point to anything is the point itself.
struct Plane {
    Vec3 normal{0, 0, 0};
    float distance = 0;

    // The normal is normalised here; one of length 1e-5 or less becomes (0, 0, 0).
    static Plane fromNormalAndPoint(const Vec3& normal, const Vec3& point);

    float signedDistance(const Vec3& point) const { return glm::dot(normal, point) + distance; }
    Vec3 closestPoint(const Vec3& point) const { return point - normal * signedDistance(point); }
};
