/*
 * Converts colours between floats and bytes and compares them; out-of-range channels are clamped
 * on the way to bytes.
 */
#include "platform/math/color.h"

#include <algorithm>
#include <cmath>

#include "platform/math/math_types.h"

namespace {
float sqr(float v) {
    return v * v;
}

// Rounded to the nearest byte, ties to even, as colour bytes are stored.
uint8_t toByte(float v) {
    const float scaled = std::clamp(v, 0.0f, 1.0f) * 255.0f;
    // 0.5 scales to 127.5 and becomes 128 in the default rounding mode.
    return static_cast<uint8_t>(std::nearbyint(scaled));
}
}  // namespace

ColorRGBA ColorRGBA::fromBytes(const ColorBytes& c) {
    return ColorRGBA(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

ColorBytes ColorRGBA::toBytes() const {
    return ColorBytes{toByte(r), toByte(g), toByte(b), toByte(a)};
}

bool approxEqual(const ColorRGBA& a, const ColorRGBA& b) {
    // One byte step in a single channel, about 0.0039, squares to 1.5e-5 and already counts as
    // different.
    return sqr(a.r - b.r) + sqr(a.g - b.g) + sqr(a.b - b.b) + sqr(a.a - b.a) < kApproxEpsilonSq;
}

bool operator==(const ColorBytes& a, const ColorBytes& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
