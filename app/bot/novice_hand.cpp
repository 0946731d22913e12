/*
 * Turns a meant direction into a drag by rotating its unit vector through a random angle and then
 * drawing the reach; the angle's draws come before the reach's, so changing that order changes
 * what a seed gives.
 */
#include "app/bot/novice_hand.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kPi = 3.14159265358979f;
}  // namespace

NoviceHand::NoviceHand(uint64_t seed) : NoviceHand(seed, Settings{}) {}

NoviceHand::NoviceHand(uint64_t seed, const Settings& settings) : _random(seed), _settings(settings) {}

NoviceHand::Drag NoviceHand::aim(const Vec2& meant) {
    const float length = glm::length(meant);
    const Vec2 unit = length > 1e-5f ? meant / length : Vec2(0, 1);
    const float error = normal() * _settings.aimDeviationDegrees * kPi / 180.0f;
    const float c = std::cos(error);
    const float s = std::sin(error);
    Drag drag;
    drag.direction = Vec2(unit.x * c - unit.y * s, unit.x * s + unit.y * c);
    drag.reachShare = _random.rangeFloat(_settings.minReachShare, _settings.maxReachShare);
    return drag;
}

// The floor of 1e-7 on u1 also bounds the result: sqrt(-2 ln 1e-7) is about 5.7 deviations, or 85
// degrees at the default 15.
float NoviceHand::normal() {
    // value() may return 0, whose logarithm is unbounded: keep the draw just above it.
    const float u1 = std::max(_random.value(), 1e-7f);
    const float u2 = _random.value();
    return std::sqrt(-2.0f * std::log(u1)) * std::cos(2.0f * kPi * u2);
}
