/*
 * Measures how far apart two sRGB colours look to a given viewer. difference() runs the chain:
 * seen() simulates the viewer, lab() converts the result to CIELAB, and deltaE2000() compares the
 * two. Colours pass from seen() to lab() still encoded, so each linearises for itself, and handing
 * lab() linear values would apply the curve twice. The functions keep no state.
 */
#pragma once
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/math/color.h"

// Colour science for tests of what players can tell apart: CIELAB (D65), the CIEDE2000 colour
// difference, and the simulation of dichromatic vision by Machado, Oliveira and Fernandes
// (2009) at severity 1.0, applied to linear RGB.
namespace colour_vision {
// L runs from 0 for black to 100 for white; a and b are signed, and both are near 0 for greys.
struct Lab {
    double L, a, b;
};

enum class Vision { Normal, Protanopia, Deuteranopia };

inline const char* nameOf(Vision v) {
    switch (v) {
        case Vision::Protanopia:
            return "protanopia";
        case Vision::Deuteranopia:
            return "deuteranopia";
        default:
            return "normal vision";
    }
}

// The sRGB decoding curve, with its straight part near black. An encoded 0.5 becomes about 0.214;
// input is not clamped.
inline double toLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double toEncoded(double v) {
    // The simulation can leave the displayable range: pure green under protanopia gives about 1.05
    // in red and -0.05 in blue.
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

using Matrix = std::array<std::array<double, 3>, 3>;

// Machado et al. 2009, table of simulation matrices, severity 1.0.
constexpr Matrix kProtanopia = {
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix kDeuteranopia = {
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};

// The colour as seen with `vision`, still sRGB-encoded in 0..1.
inline std::array<double, 3> seen(const ColorRGBA& c, Vision vision) {
    const std::array<double, 3> encoded{c.r, c.g, c.b};
    // Returned as it is, without the round trip or its clamping, so a channel above 1 stays above
    // 1.
    if (vision == Vision::Normal) return encoded;
    // Everything that is neither Normal nor Protanopia gets the deuteranopia matrix, so a new enum
    // value needs a case here.
    const Matrix& m = vision == Vision::Protanopia ? kProtanopia : kDeuteranopia;
    std::array<double, 3> linear{}, out{};
    for (int i = 0; i < 3; ++i) linear[i] = toLinear(encoded[i]);
    for (int i = 0; i < 3; ++i)
        out[i] = toEncoded(m[i][0] * linear[0] + m[i][1] * linear[1] + m[i][2] * linear[2]);
    return out;
}

inline Lab lab(const std::array<double, 3>& encoded) {
    const double r = toLinear(encoded[0]), g = toLinear(encoded[1]), b = toLinear(encoded[2]);
    // The divisors are the white point, so white gives x = y = z = 1 and hence L = 100 with a and
    // b at 0.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) {
        // The straight part takes over near black, where the cube root is too steep. Both meet at
        // 216/24389 with the value 24/116.
        return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
    };
    return Lab{116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

// CIEDE2000 with kL = kC = kH = 1 (Sharma, Wu and Dalal 2005).
inline double deltaE2000(const Lab& p, const Lab& q) {
    constexpr double kPi = 3.14159265358979323846;
    auto deg = [](double r) { return r * 180.0 / kPi; };
    auto rad = [](double d) { return d * kPi / 180.0; };
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
    const double cMean7 = std::pow((c1 + c2) / 2.0, 7.0);
    // Stretches the a axis for weak colours: g is 0.5 at zero chroma, about 0.15 at a mean chroma
    // of 25, and fades towards 0 beyond.
    const double g = 0.5 * (1.0 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * p.a, a2 = (1.0 + g) * q.a;
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    // Hue in degrees from 0 up to 360, with 0 standing in for a grey. The arguments come in
    // atan2's order, b first.
    auto hue = [&](double b, double a) {
        if (a == 0.0 && b == 0.0) return 0.0;
        const double h = deg(std::atan2(b, a));
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    const double dL = q.L - p.L, dC = c2p - c1p;
    double dh = 0.0;
    // If either colour is grey there is no hue difference, and dh stays 0.
    if (c1p * c2p != 0.0) {
        dh = h2 - h1;
        // Takes the short way round the circle: from 350 to 10 degrees, -340 becomes 20.
        if (dh > 180.0) dh -= 360.0;
        if (dh < -180.0) dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2.0));
    const double lMean = (p.L + q.L) / 2.0, cMean = (c1p + c2p) / 2.0;
    // The bare sum is right when one colour is grey: its hue is 0, so the sum is the other's hue.
    double hMean = h1 + h2;
    if (c1p * c2p != 0.0) {
        // Hues more than 180 apart are averaged across the 0 mark: 350 and 10 give 0, not the 180
        // of a plain mean.
        if (std::abs(h1 - h2) <= 180.0)
            hMean = (h1 + h2) / 2.0;
        else
            hMean = h1 + h2 < 360.0 ? (h1 + h2 + 360.0) / 2.0 : (h1 + h2 - 360.0) / 2.0;
    }
    const double t = 1.0 - 0.17 * std::cos(rad(hMean - 30.0)) + 0.24 * std::cos(rad(2.0 * hMean)) +
                     0.32 * std::cos(rad(3.0 * hMean + 6.0)) - 0.20 * std::cos(rad(4.0 * hMean - 63.0));
    // A bell around hue 275, in the blues; away from it, rT and its cross term fade to almost
    // nothing.
    const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
    const double cMeanP7 = std::pow(cMean, 7.0);
    const double rC = 2.0 * std::sqrt(cMeanP7 / (cMeanP7 + std::pow(25.0, 7.0)));
    // Equals 1 at a mean lightness of 50 and grows to either side, so lightness steps count less
    // near black and white.
    const double sL =
        1.0 + 0.015 * std::pow(lMean - 50.0, 2.0) / std::sqrt(20.0 + std::pow(lMean - 50.0, 2.0));
    const double sC = 1.0 + 0.045 * cMean;
    const double sH = 1.0 + 0.015 * cMean * t;
    const double rT = -std::sin(rad(2.0 * dTheta)) * rC;
    return std::sqrt(std::pow(dL / sL, 2.0) + std::pow(dC / sC, 2.0) + std::pow(dH / sH, 2.0) +
                     rT * (dC / sC) * (dH / sH));
}

// How far apart two colours look to a viewer with `vision`.
inline double difference(const ColorRGBA& x, const ColorRGBA& y, Vision vision) {
    return deltaE2000(lab(seen(x, vision)), lab(seen(y, vision)));
}
}  // namespace colour_vision
