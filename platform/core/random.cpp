#include "platform/core/random.h"

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
}  // namespace

Random::Random(uint64_t seed) {
    reseed(seed);
}

void Random::reseed(uint64_t seed) {
    uint64_t x = seed;
    const uint64_t a = splitmix(x);
    const uint64_t b = splitmix(x);
    _s[0] = static_cast<uint32_t>(a);
    _s[1] = static_cast<uint32_t>(a >> 32);
    _s[2] = static_cast<uint32_t>(b);
    _s[3] = static_cast<uint32_t>(b >> 32);
    if ((_s[0] | _s[1] | _s[2] | _s[3]) == 0) _s[0] = 1;
}

uint32_t Random::nextU32() {
    const uint32_t result = rotl(_s[1] * 5, 7) * 9;
    const uint32_t t = _s[1] << 9;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = rotl(_s[3], 11);
    return result;
}

int Random::rangeInt(int a, int b) {
    if (b <= a) return a;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Lemire's multiply-and-reject: unbiased without a division on the common path.
    uint64_t m = static_cast<uint64_t>(nextU32()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        const uint32_t threshold = static_cast<uint32_t>((0x100000000ull - span) % span);
        while (low < threshold) {
            m = static_cast<uint64_t>(nextU32()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(a + static_cast<int64_t>(m >> 32));
}

float Random::value() {
    // 24 bits over 2^24 - 1 steps reaches both 0 and 1 exactly.
    return static_cast<float>(nextU32() >> 8) * (1.0f / 16777215.0f);
}

float Random::rangeFloat(float a, float b) {
    const float t = value();
    if (t >= 1.0f) return b;
    return a + (b - a) * t;
}

Vec2 Random::insideUnitCircle() {
    for (;;) {
        const float x = value() * 2.0f - 1.0f;
        const float y = value() * 2.0f - 1.0f;
        if (x * x + y * y <= 1.0f) return Vec2(x, y);
    }
}
