#pragma once
#include <cstdint>
#include <optional>

#include "platform/math/math_types.h"

// Axis-aligned box given by its corners. Boxes that only touch overlap.
struct Aabb {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};

    bool overlaps(const Aabb& other) const {
        return min.x <= other.max.x && other.min.x <= max.x && min.y <= other.max.y && other.min.y <= max.y &&
               min.z <= other.max.z && other.min.z <= max.z;
    }
    Bounds toBounds() const { return Bounds::fromMinMax(min, max); }
};

enum class ShapeKind : uint8_t { Sphere, Box, Capsule };

// A collision shape in world space. The fields a kind does not use keep their defaults.
// The sphere's fields come first: spheres are by far the most common shape and the hot
// loops read nothing else.
struct Shape {
    ShapeKind kind = ShapeKind::Sphere;
    Vec3 center{0, 0, 0};
    // Sphere and capsule.
    float radius = 0.0f;
    // Box.
    Vec3 halfExtents{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    // Capsule: the core segment runs from center - halfSegment to center + halfSegment.
    Vec3 halfSegment{0, 0, 0};

    static Shape sphere(const Vec3& center, float radius);
    static Shape box(const Vec3& center, const Vec3& halfExtents, const Quat& rotation = Quat(1, 0, 0, 0));
    static Shape capsule(const Vec3& start, const Vec3& end, float radius);

    Vec3 segmentStart() const { return center - halfSegment; }
    Vec3 segmentEnd() const { return center + halfSegment; }
    // False for negative or non-finite sizes, non-finite positions and a zero rotation.
    bool isValid() const;
};

// How far along a ray a shape is entered, and the surface normal there.
struct ShapeRayHit {
    float distance = 0.0f;
    Vec3 normal{0, 0, 0};
};

// `normal` is the unit direction in which the first shape must move to leave the second;
// `depth` is how far (0 when the shapes only touch).
struct ShapeContact {
    Vec3 normal{0, 1, 0};
    float depth = 0.0f;
};

Aabb shapeAabb(const Shape& shape);

// Overlap tests; shapes that only touch overlap.
bool overlapSphereSphere(const Shape& a, const Shape& b);
bool overlapSphereBox(const Shape& sphere, const Shape& box);
bool overlapBoxBox(const Shape& a, const Shape& b);
bool shapesOverlap(const Shape& a, const Shape& b);

// The ray starts at `origin` and runs along the unit vector `direction` for `maxDistance`.
// A ray that starts inside a shape does not hit it; one that starts on its surface and
// points inwards hits it at distance 0.
std::optional<ShapeRayHit> raycastShape(const Shape& shape, const Vec3& origin, const Vec3& direction,
                                        float maxDistance);

// Empty when the shapes do not overlap.
std::optional<ShapeContact> shapeContact(const Shape& a, const Shape& b);

// The shape carried rigidly by a body that moves from one pose to another.
Shape moveShapeWithBody(const Shape& shape, const Vec3& fromPosition, const Quat& fromRotation,
                        const Vec3& toPosition, const Quat& toRotation);

// Half the thinnest dimension of the shape: a step shorter than this cannot carry the
// shape's centre through a surface it was outside of.
float shapeThickness(const Shape& shape);
