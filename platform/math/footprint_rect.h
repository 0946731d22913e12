#pragma once
#include "platform/math/math_types.h"

// A box collider seen from above: an oriented rectangle in the XZ plane. The Vec2's x is world x
// and its y is world z. The yaw turns the box about the world y axis the way quatFromEuler does,
// so a yaw of +90 degrees sends the box's local +z to world +x and its local +x to world -z.
struct FootprintRect {
    Vec2 center{0, 0};
    Vec2 halfExtents{0, 0};
    float yawDegrees = 0;

    // World XZ to the box's own axes, relative to its centre.
    Vec2 toLocal(const Vec2& xz) const;
    Vec2 toWorld(const Vec2& local) const;
    // Edges count as inside.
    bool contains(const Vec2& xz) const;
    // Exact Euclidean distance to the rectangle; zero inside it.
    float distanceTo(const Vec2& xz) const;
    // Half size of the axis-aligned box around the rotated rectangle.
    Vec2 boundsExtents() const;
    // Finite centre and angle, non-negative finite half extents.
    bool isValid() const;

    // The same box with its turn worked out once, for testing many points against it.
    struct Turned {
        Vec2 center;
        Vec2 halfExtents;
        float cosYaw;
        float sinYaw;
        Vec2 toLocal(const Vec2& xz) const {
            const Vec2 d = xz - center;
            return Vec2(d.x * cosYaw - d.y * sinYaw, d.x * sinYaw + d.y * cosYaw);
        }
        bool contains(const Vec2& xz) const;
        float distanceTo(const Vec2& xz) const;
    };
    Turned turned() const;
};
