#pragma once
#include "platform/math/math_types.h"

// A half-line from `origin` along `direction` (unit length when made by the engine).
struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};

    Vec3 getPoint(float distance) const { return origin + direction * distance; }
};
