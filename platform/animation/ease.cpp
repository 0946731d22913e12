/*
 * Turns a fraction of time into a fraction of the way along a named curve, and maps curves to and
 * from their names. Most families spell out only their "in" curve: evaluateEase() gets the "out"
 * curve by mirroring it, 1 - in(1 - t), and the "in-out" curve from inOut(). Sine is written out
 * in full, and Bounce starts from its "out" curve instead. Both name functions search the one
 * table, kNames.
 */
#include "platform/animation/ease.h"

#include <cmath>
#include <iterator>

#include "platform/math/deterministic_math.h"

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;
// inOut() halves the curve it is given, so this larger constant makes inBackInOut() dip to about
// -0.2, which leaves the same -0.1 dip as inBack().
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of equal steepness, each shifted to its own lowest point. They meet at height 1:
// at t = 2/d the second arc gives n * (0.5/d)^2 + 0.75 = 0.25 + 0.75 = 1.
float outBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Plays `in` at half size, then the same curve turned around. The halves meet at 0.5 only if in(1)
// is 1. With inQuad, t = 0.75 gives 1 - 0.25 * 0.5 = 0.875.
float inOut(float t, float (*in)(float)) {
    if (t < 0.5f) return in(2.0f * t) * 0.5f;
    return 1.0f - in(2.0f - 2.0f * t) * 0.5f;
}

float inQuad(float t) {
    return t * t;
}
float inCubic(float t) {
    return t * t * t;
}
float inQuart(float t) {
    return t * t * t * t;
}
// The power alone would give 2^-10, not 0, at t = 0.
float inExpo(float t) {
    return t <= 0.0f ? 0.0f : dmath::exp2(10.0f * t - 10.0f);
}
// Negative until t is about 0.63, which is the pull back before the move.
float inBack(float t) {
    return (kBack + 1.0f) * t * t * t - kBack * t * t;
}
float inBackInOut(float t) {
    return t * t * ((kBackInOut + 1.0f) * t - kBackInOut);
}
float inBounce(float t) {
    return 1.0f - outBounce(1.0f - t);
}

struct EaseName {
    Ease ease;
    const char* name;
};

// An enumerator without a row here would be written as "Unset" and could not be parsed back.
constexpr EaseName kNames[] = {
    {Ease::Unset, "Unset"},         {Ease::Linear, "Linear"},           {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},     {Ease::InOutSine, "InOutSine"},     {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},     {Ease::InOutQuad, "InOutQuad"},     {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},   {Ease::InOutCubic, "InOutCubic"},   {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},   {Ease::InOutQuart, "InOutQuart"},   {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},     {Ease::InOutExpo, "InOutExpo"},     {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},     {Ease::InOutBack, "InOutBack"},     {Ease::InBounce, "InBounce"},
    {Ease::OutBounce, "OutBounce"}, {Ease::InOutBounce, "InOutBounce"},
};
}  // namespace

// The first test is negated so that NaN also gives 0; the switch then sees only values strictly
// between 0 and 1.
float evaluateEase(Ease ease, float t) {
    // The ends are pinned so that every curve lands exactly on 0 and 1 whatever its arithmetic.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - dmath::cos(t * kPi * 0.5f);
        case Ease::OutSine:
            return dmath::sin(t * kPi * 0.5f);
        case Ease::InOutSine:
            return -(dmath::cos(kPi * t) - 1.0f) * 0.5f;
        case Ease::InQuad:
            return inQuad(t);
        // Has to stay the same curve as kDefaultEase.
        case Ease::Unset:
        case Ease::OutQuad:
            return 1.0f - inQuad(1.0f - t);
        case Ease::InOutQuad:
            return inOut(t, inQuad);
        case Ease::InCubic:
            return inCubic(t);
        case Ease::OutCubic:
            return 1.0f - inCubic(1.0f - t);
        case Ease::InOutCubic:
            return inOut(t, inCubic);
        case Ease::InQuart:
            return inQuart(t);
        case Ease::OutQuart:
            return 1.0f - inQuart(1.0f - t);
        case Ease::InOutQuart:
            return inOut(t, inQuart);
        case Ease::InExpo:
            return inExpo(t);
        case Ease::OutExpo:
            return 1.0f - inExpo(1.0f - t);
        case Ease::InOutExpo:
            return inOut(t, inExpo);
        case Ease::InBack:
            return inBack(t);
        case Ease::OutBack:
            return 1.0f - inBack(1.0f - t);
        case Ease::InOutBack:
            return inOut(t, inBackInOut);
        case Ease::InBounce:
            return inBounce(t);
        case Ease::OutBounce:
            return outBounce(t);
        case Ease::InOutBounce:
            return inOut(t, inBounce);
    }
    // Reached only by a value that is no enumerator, which then moves linearly.
    return t;
}

const char* easeName(Ease ease) {
    for (const EaseName& e : kNames)
        if (e.ease == ease) return e.name;
    return "Unset";
}

// The match is exact, including case: "outquad" is unknown.
bool parseEase(std::string_view name, Ease& out) {
    for (const EaseName& e : kNames) {
        if (name != e.name) continue;
        out = e.ease;
        return true;
    }
    return false;
}
