#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/math_types.h"

// Where to draw animals that stand inside one another. The flock packs sheep tighter than their
// bodies (a whole group can stand on one spot), which on screen reads as one sheep; drawn spread
// into a huddle, each shows. Only the picture moves: play keeps the true places.
//
// Each call works from the true places alone, so a still flock is drawn still. A few passes push
// every overlapping pair apart, each by half the overlap; animals on exactly one spot part in a
// direction worked out from their places in the list.
class HuddleSpreader {
public:
    // `places` (x and z) in, where to draw them out; `radii` has one entry per place.
    void spread(std::vector<Vec2>& places, const std::vector<float>& radii, int passes = 6);

private:
    void pass(std::vector<Vec2>& places, const std::vector<float>& radii, float widest);
    std::vector<uint32_t> _byX;
};
