#pragma once
#include <cstdint>

#include "platform/math/math_types.h"

// Our own generator (xoshiro128**) and range functions, so that a seed plays the same
// on every standard library.
class Random {
public:
    explicit Random(uint64_t seed = 1);
    void reseed(uint64_t seed);

    uint32_t nextU32();
    // Uniform integer in [a, b); returns a when b <= a.
    int rangeInt(int a, int b);
    // Uniform float in [a, b], both ends included.
    float rangeFloat(float a, float b);
    // Uniform in [0, 1], both ends included.
    float value();
    // Uniform point inside the unit disc.
    Vec2 insideUnitCircle();

private:
    uint32_t _s[4];
};
