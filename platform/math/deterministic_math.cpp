#include "platform/math/deterministic_math.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {
constexpr double kPiD = 3.14159265358979323846;
constexpr double kHalfPiD = kPiD / 2;
constexpr double kQuarterPiD = kPiD / 4;
constexpr double kTanPiOver8 = 0.41421356237309504880;  // sqrt(2) - 1
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// 2/pi in binary, 256 bits, behind 64 zero bits: bit t of the table (counting from the top bit
// of the first word) is the bit of weight 2^-(t - 63) in 2/pi. The zeros let the reduction of
// arguments just above pi/4 read its window like any other.
constexpr uint32_t kTwoOverPiBits[] = {
    0x00000000, 0x00000000, 0xa2f9836e, 0x4e441529, 0xfc2757d1,
    0xf534ddc0, 0xdb629599, 0x3c439041, 0xfe5163ab, 0xdebbc561,
};

// 64 bits of the table from bit `start` on.
uint64_t tableBits(int start) {
    const int word = start / 32;
    const int shift = start % 32;
    const uint64_t high = (uint64_t{kTwoOverPiBits[word]} << 32) | kTwoOverPiBits[word + 1];
    if (shift == 0) return high;
    return (high << shift) | (kTwoOverPiBits[word + 2] >> (32 - shift));
}

struct Reduced {
    double r;      // in [-pi/4, pi/4]
    int quadrant;  // x = r + quadrant * pi/2, modulo 2 pi
};

// Reduces a finite |x| >= pi/4 modulo pi/2 exactly (Payne and Hanek). x = m * 2^e with m a
// 24-bit integer; in x * 2/pi the bits of 2/pi above weight 2^(1-e) only add multiples of 4 and
// drop out, so a 96-bit window of 2/pi from there gives the quadrant and 94 bits of fraction.
// That keeps well over 24 significant bits even for the floats nearest a multiple of pi/2.
Reduced reduceLarge(float ax) {
    uint32_t bits = 0;
    std::memcpy(&bits, &ax, sizeof bits);
    const uint64_t m = (bits & 0x7fffffu) | 0x800000u;
    const int e = static_cast<int>(bits >> 23) - 127 - 23;
    const int start = e - 1 + 63;
    const uint64_t window = tableBits(start);
    const uint64_t a = window >> 32;
    const uint64_t b = window & 0xffffffffu;
    const uint64_t c = tableBits(start + 64) >> 32;

    // P = m * (a 2^64 + b 2^32 + c), kept modulo 2^96; its value is P / 2^94 modulo 4.
    const uint64_t pa = m * a;
    const uint64_t pb = m * b;
    const uint64_t pc = m * c;
    const uint64_t low = pc + (pb << 32);
    const uint64_t carry = low < pc ? 1 : 0;
    const uint64_t high = (pa + (pb >> 32) + carry) & 0xffffffffu;

    // The top 64 of the 96 bits: two bits of quadrant, 62 of fraction.
    const uint64_t top = (high << 32) | (low >> 32);
    const uint64_t quadrant = (top + (uint64_t{1} << 61)) >> 62;
    const auto fraction = static_cast<int64_t>(top - (quadrant << 62));
    const double turns =
        static_cast<double>(fraction) * 0x1p-62 + static_cast<double>(low & 0xffffffffu) * 0x1p-94;
    return Reduced{turns * kHalfPiD, static_cast<int>(quadrant & 3)};
}

Reduced reduce(float ax) {
    if (ax < 0.785f) return Reduced{ax, 0};
    return reduceLarge(ax);
}

// Taylor series for |r| <= pi/4, by Horner's rule in r^2: the first dropped term is below 2^-50
// of the result. Coefficients are +-1/n!, for the odd n of the sine and the even n of the cosine.
constexpr double kSineTerms[] = {-1.0 / 6,        1.0 / 120,        -1.0 / 5040,         1.0 / 362880,
                                 -1.0 / 39916800, 1.0 / 6227020800, -1.0 / 1307674368000};
constexpr double kCosineTerms[] = {-1.0 / 2,       1.0 / 24,        -1.0 / 720,         1.0 / 40320,
                                   -1.0 / 3628800, 1.0 / 479001600, -1.0 / 87178291200, 1.0 / 20922789888000};

template <size_t N>
double horner(const double (&terms)[N], double x) {
    double sum = 0.0;
    for (size_t i = N; i-- > 0;) sum = terms[i] + x * sum;
    return sum;
}

double sinKernel(double r) {
    const double r2 = r * r;
    return r + r * r2 * horner(kSineTerms, r2);
}

double cosKernel(double r) {
    return 1.0 + r * r * horner(kCosineTerms, r * r);
}

// sin(r + quadrant * pi/2).
double sinOfReduced(const Reduced& q) {
    const double v = q.quadrant % 2 == 0 ? sinKernel(q.r) : cosKernel(q.r);
    return q.quadrant >= 2 ? -v : v;
}

// atan of a non-negative double (infinity included), to about 2^-52 relative.
double atanNonNegative(double t) {
    const bool inverted = t > 1.0;
    if (inverted) t = 1.0 / t;
    // atan(t) = pi/4 + atan((t - 1) / (t + 1)) brings t to [-tan(pi/8), tan(pi/8)],
    const bool shifted = t > kTanPiOver8;
    if (shifted) t = (t - 1.0) / (t + 1.0);
    // and halving the angle, atan(t) = 2 atan(t / (1 + sqrt(1 + t^2))), to |u| < 0.2, where
    // twelve terms of the series reach double precision.
    const double u = t / (1.0 + std::sqrt(1.0 + t * t));
    const double u2 = u * u;
    double series = 0.0;
    for (int k = 12; k >= 1; --k) series = u2 * (1.0 / (2 * k + 1) * ((k % 2) ? -1.0 : 1.0) + series);
    double angle = 2.0 * (u + u * series);
    if (shifted) angle += kQuarterPiD;
    if (inverted) angle = kHalfPiD - angle;
    return angle;
}

// 2^n for an integer n in the range of double's normal numbers, built from its bits.
double powerOfTwo(int n) {
    const uint64_t bits = static_cast<uint64_t>(n + 1023) << 52;
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

float withSignOf(float x, double magnitude) {
    const auto f = static_cast<float>(magnitude);
    return std::signbit(x) ? -f : f;
}
}  // namespace

namespace dmath {

float sin(float x) {
    if (!std::isfinite(x)) return kNaN;
    if (x == 0.0f) return x;
    return withSignOf(x, sinOfReduced(reduce(std::fabs(x))));
}

float cos(float x) {
    if (!std::isfinite(x)) return kNaN;
    // cos(t) = sin(t + pi/2): one quadrant on.
    Reduced q = reduce(std::fabs(x));
    q.quadrant = (q.quadrant + 1) % 4;
    return static_cast<float>(sinOfReduced(q));
}

float tan(float x) {
    if (!std::isfinite(x)) return kNaN;
    if (x == 0.0f) return x;
    const Reduced q = reduce(std::fabs(x));
    const double s = sinKernel(q.r);
    const double c = cosKernel(q.r);
    return withSignOf(x, q.quadrant % 2 == 0 ? s / c : -c / s);
}

float atan(float x) {
    if (std::isnan(x)) return x;
    if (x == 0.0f) return x;
    return withSignOf(x, atanNonNegative(std::fabs(static_cast<double>(x))));
}

float atan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return kNaN;
    const double ay = std::fabs(static_cast<double>(y));
    const double ax = std::fabs(static_cast<double>(x));
    const bool xNegative = std::signbit(x);
    double angle = 0.0;
    if (ay == 0.0) {
        // atan2(+-0, +0) = +-0, atan2(+-0, -0) = +-pi: the sign of a zero x counts.
        angle = xNegative ? kPiD : 0.0;
    } else if (std::isinf(ay) && std::isinf(ax)) {
        angle = xNegative ? 3 * kQuarterPiD : kQuarterPiD;
    } else if (std::isinf(ay) || ax == 0.0) {
        angle = kHalfPiD;
    } else if (std::isinf(ax)) {
        angle = xNegative ? kPiD : 0.0;
    } else {
        // Floats divided in double neither overflow nor lose bits to subnormals.
        angle = atanNonNegative(ay / ax);
        if (xNegative) angle = kPiD - angle;
    }
    return withSignOf(y, angle);
}

float asin(float x) {
    if (std::isnan(x) || std::fabs(x) > 1.0f) return kNaN;
    if (x == 0.0f) return x;
    const double a = std::fabs(static_cast<double>(x));
    if (a == 1.0) return withSignOf(x, kHalfPiD);
    // (1 - a)(1 + a) rather than 1 - a^2 keeps the bits near |x| = 1, where they matter.
    return withSignOf(x, atanNonNegative(a / std::sqrt((1.0 - a) * (1.0 + a))));
}

float acos(float x) {
    if (std::isnan(x) || std::fabs(x) > 1.0f) return kNaN;
    const double d = x;
    const double s = std::sqrt((1.0 - d) * (1.0 + d));
    if (d == 0.0) return static_cast<float>(kHalfPiD);
    if (d > 0.0) return static_cast<float>(atanNonNegative(s / d));
    return static_cast<float>(kPiD - atanNonNegative(s / -d));
}

float exp2(float x) {
    if (std::isnan(x)) return x;
    if (x > 128.0f) return std::numeric_limits<float>::infinity();
    if (x < -160.0f) return 0.0f;
    // 2^x = 2^n * e^(f ln 2) with n the nearest integer, |f| <= 1/2; the series in |f ln 2| <= 0.35
    // reaches double precision in fourteen terms, and the scaling by 2^n is exact in double.
    const double n = std::floor(static_cast<double>(x) + 0.5);
    const double y = (static_cast<double>(x) - n) * 0.69314718055994530942;
    double series = 1.0;
    for (int k = 14; k >= 1; --k) series = 1.0 + series * y / k;
    return static_cast<float>(series * powerOfTwo(static_cast<int>(n)));
}

}  // namespace dmath
