#pragma once
#include <cstdint>

#include "platform/core/random.h"
#include "platform/math/math_types.h"

// How a new player's finger turns the way they mean to go into a drag of the joystick: the
// direction misses by a Gaussian angle, and the finger travels a random share of the handle's
// reach. Its draws come from its own generator, so a seed gives the same hand every time.
class NoviceHand {
public:
    struct Settings {
        // Standard deviation of the aiming error.
        float aimDeviationDegrees = 15.0f;
        // The share of the joystick's reach the finger drags, uniform between the two.
        float minReachShare = 0.3f;
        float maxReachShare = 1.0f;
    };

    struct Drag {
        // Unit direction on the ground plane as Vec2(x, z).
        Vec2 direction{0, 0};
        float reachShare = 0;
    };

    explicit NoviceHand(uint64_t seed);
    NoviceHand(uint64_t seed, const Settings& settings);

    // `meant` need not be of unit length; a zero one is aimed along +z.
    Drag aim(const Vec2& meant);

private:
    // A standard normal draw (Box-Muller on two uniform draws).
    float normal();

    Random _random;
    Settings _settings;
};
