/*
 * Normalises the normal first, because the distance is measured along it.
 */
#include "platform/math/plane.h"

Plane Plane::fromNormalAndPoint(const Vec3& normal, const Vec3& point) {
    Plane plane;
    plane.normal = normalizedOrZero(normal);
    plane.distance = -glm::dot(plane.normal, point);
    return plane;
}
