#pragma once
#include <cstdint>

struct ColorBytes;

// A colour as four floats in 0..1.
struct ColorRGBA {
    float r = 0, g = 0, b = 0, a = 0;
    constexpr ColorRGBA() = default;
    constexpr ColorRGBA(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static ColorRGBA fromBytes(const ColorBytes& c);
    ColorBytes toBytes() const;
};

// A colour as four bytes 0..255.
struct ColorBytes {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Sum of squared channel differences below the single-precision value nearest 1e-10.
bool approxEqual(const ColorRGBA& a, const ColorRGBA& b);
bool operator==(const ColorBytes& a, const ColorBytes& b);
