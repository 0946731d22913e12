/*
 * Holds the dmath functions to within one ulp of the C library, and to exact results for special
 * values. A table pairs each one-argument function with its library counterparts, and both a fixed
 * argument list and a seeded random sweep run through it. atan2 takes two arguments and has its
 * own sweep and its own grid of zeros and infinities. Distances are measured by mapping floats to
 * integers in number-line order.
 */
#include "platform/math/deterministic_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {
using Unary = float (*)(float);

// Floats in the order of the number line as integers, so that a difference counts ulps.
int64_t ordered(float f) {
    // Positive floats already sort like their bits. Negative ones have the sign bit set, so it is
    // masked off and the magnitude negated. Both zeros map to 0, so ulp distance cannot tell them
    // apart; sameBits can.
    int32_t i = 0;
    std::memcpy(&i, &f, sizeof i);
    return i < 0 ? -static_cast<int64_t>(i & 0x7fffffff) : i;
}

// Two NaNs count as equal, and one NaN against a number as the largest distance, which fails any
// limit. The result needs 64 bits: the largest float and its negative are 4278190078 steps apart.
int64_t ulpsApart(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
    return std::llabs(ordered(a) - ordered(b));
}

// Accepts any pattern, so the result may be an infinity or a NaN.
float fromBits(uint32_t bits) {
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// One function under test with the library's float and double versions.
struct Function {
    const char* name;
    Unary ours;
    Unary libraryFloat;
    double (*libraryDouble)(double);
};

// The parameter type of each lambda picks the float or the double overload, and a lambda without
// captures converts to a plain function pointer.
const Function kFunctions[] = {
    {"sin", dmath::sin, [](float x) { return std::sin(x); }, [](double x) { return std::sin(x); }},
    {"cos", dmath::cos, [](float x) { return std::cos(x); }, [](double x) { return std::cos(x); }},
    {"tan", dmath::tan, [](float x) { return std::tan(x); }, [](double x) { return std::tan(x); }},
    {"atan", dmath::atan, [](float x) { return std::atan(x); }, [](double x) { return std::atan(x); }},
    {"asin", dmath::asin, [](float x) { return std::asin(x); }, [](double x) { return std::asin(x); }},
    {"acos", dmath::acos, [](float x) { return std::acos(x); }, [](double x) { return std::acos(x); }},
    {"exp2", dmath::exp2, [](float x) { return std::exp2(x); }, [](double x) { return std::exp2(x); }},
};

// Our result against the C library's float function and against its double function rounded
// to float (a near-exact reference): at most one ulp from either.
void expectClose(const Function& f, float x) {
    const float ours = f.ours(x);
    const float reference = static_cast<float>(f.libraryDouble(x));
    EXPECT_LE(ulpsApart(ours, reference), 1)
        << f.name << "(" << x << ") = " << ours << ", reference " << reference;
    EXPECT_LE(ulpsApart(ours, f.libraryFloat(x)), 1) << f.name << "(" << x << ") = " << ours;
}

// Any NaN matches any other, since their bits may differ. Other values are compared by bits, so
// 0.0 and -0.0 count as different.
bool sameBits(float a, float b) {
    return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

TEST(DeterministicMath, TableOfArgumentsMatchesTheLibrary) {
    const float pi = dmath::kPi;
    // atan and exp2 run through this list too. For exp2 the large arguments and their negatives
    // check overflow to infinity and underflow to zero.
    const float trigArguments[] = {
        1e-30f,
        1e-8f,
        0.1f,
        0.5f,
        0.785f,
        0.7854f,
        1.0f,
        pi / 2,
        2.0f,
        3.0f,
        pi,
        -pi,
        4.0f,
        2 * pi,
        10.0f,
        100.0f,
        1000.0f,
        12345.678f,
        1e6f,
        1e10f,
        1e20f,
        0x1p100f,
        1e38f,
        std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::min(),
        // Floats next to multiples of pi/2, where the reduction cancels the most bits.
        1.57079637f,
        4.71238899f,
        7.85398149f,
        102943.711f,
        0x1.921fb6p+10f,
        0x1.921fb6p+24f,
    };
    // asin and acos are defined from -1 to 1 only, so they get their own list. It contains
    // negative values itself and is not negated in the loop; 0.99999994 is the float just below 1.
    const float unitArguments[] = {-1.0f, -0.99999994f, -0.9f,       -0.5f, -1e-20f,     1e-7f, 0.25f,
                                   0.5f,  0.70710677f,  0.86602540f, 0.99f, 0.99999994f, 1.0f};
    for (const Function& f : kFunctions) {
        const bool unitDomain = std::string(f.name) == "asin" || std::string(f.name) == "acos";
        if (unitDomain) {
            for (float x : unitArguments) expectClose(f, x);
            continue;
        }
        for (float x : trigArguments) {
            expectClose(f, x);
            expectClose(f, -x);
        }
    }
}

TEST(DeterministicMath, SeededSweepStaysWithinOneUlp) {
    // The seed is fixed and the standard defines this generator's output, so a failure comes back
    // on every run. The generator is not restarted between functions, so each gets different
    // draws.
    std::mt19937 bits(20261224);
    for (const Function& f : kFunctions) {
        const bool unitDomain = std::string(f.name) == "asin" || std::string(f.name) == "acos";
        int64_t worst = 0;
        float worstAt = 0;
        for (int i = 0; i < 100000; ++i) {
            // Half the draws anywhere on the float line, half in the range the game uses.
            const float unit = static_cast<float>(bits() >> 8) * 0x1p-24f * 2.0f - 1.0f;
            // `unit` keeps 24 random bits, which a float holds exactly, and runs from -1 to just
            // below 1. Even rounds scale it to within 400 of zero; odd rounds take any bit
            // pattern.
            float x = i % 2 ? fromBits(static_cast<uint32_t>(bits())) : unit * 400.0f;
            // Cubing crowds the draws towards zero, 0.1 becoming 0.001, while the odd rounds stay
            // evenly spread.
            if (unitDomain) x = i % 2 ? unit : unit * unit * unit;
            // Random bits can form a NaN, which is skipped; infinities stay in.
            if (std::isnan(x)) continue;
            const float ours = f.ours(x);
            const int64_t apart = std::max(ulpsApart(ours, static_cast<float>(f.libraryDouble(x))),
                                           ulpsApart(ours, f.libraryFloat(x)));
            // Keeps just the worst argument, so a bad function gives one message instead of
            // thousands.
            if (apart > worst) {
                worst = apart;
                worstAt = x;
            }
        }
        EXPECT_LE(worst, 1) << f.name << " is " << worst << " ulps off at " << worstAt;
    }
}

TEST(DeterministicMath, Atan2SweepStaysWithinOneUlp) {
    std::mt19937 bits(7);
    int64_t worst = 0;
    for (int i = 0; i < 100000; ++i) {
        // A signed 32-bit draw times 2^-24 covers -128 to 128.
        float y = static_cast<float>(static_cast<int32_t>(bits())) * 0x1p-24f;
        float x = static_cast<float>(static_cast<int32_t>(bits())) * 0x1p-24f;
        // Every third y and every fifth x is any bit pattern instead, so every fifteenth round has
        // both, with sizes that can be very far apart.
        if (i % 3 == 0) y = fromBits(static_cast<uint32_t>(bits()));
        if (i % 5 == 0) x = fromBits(static_cast<uint32_t>(bits()));
        if (std::isnan(x) || std::isnan(y)) continue;
        const float ours = dmath::atan2(y, x);
        // With y cast to double, x is widened as well and the double overload runs.
        worst = std::max(worst, ulpsApart(ours, static_cast<float>(std::atan2(static_cast<double>(y), x))));
        worst = std::max(worst, ulpsApart(ours, std::atan2(y, x)));
    }
    EXPECT_LE(worst, 1);
}

TEST(DeterministicMath, SpecialValuesFollowTheCStandard) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The expected values are exact, with no ulp allowed. For exp2, 128 is the first whole power
    // too large for a float, -149 gives the smallest denormal and -151 rounds to zero. The
    // argument 1.0000001f is the float just above 1, already outside the domain of asin.
    struct Case {
        const char* what;
        float got;
        float expected;
    } cases[] = {
        {"sin(+0)", dmath::sin(0.0f), 0.0f},
        {"sin(-0)", dmath::sin(-0.0f), -0.0f},
        {"tan(-0)", dmath::tan(-0.0f), -0.0f},
        {"atan(-0)", dmath::atan(-0.0f), -0.0f},
        {"asin(-0)", dmath::asin(-0.0f), -0.0f},
        {"cos(-0)", dmath::cos(-0.0f), 1.0f},
        {"cos(pi)", dmath::cos(dmath::kPi), -1.0f},
        {"acos(1)", dmath::acos(1.0f), 0.0f},
        {"acos(-1)", dmath::acos(-1.0f), dmath::kPi},
        {"asin(1)", dmath::asin(1.0f), dmath::kPi / 2},
        {"atan(inf)", dmath::atan(inf), dmath::kPi / 2},
        {"atan(-inf)", dmath::atan(-inf), -dmath::kPi / 2},
        {"sin(inf)", dmath::sin(inf), nan},
        {"cos(-inf)", dmath::cos(-inf), nan},
        {"tan(inf)", dmath::tan(inf), nan},
        {"sin(nan)", dmath::sin(nan), nan},
        {"cos(nan)", dmath::cos(nan), nan},
        {"atan(nan)", dmath::atan(nan), nan},
        {"asin(1.0000001)", dmath::asin(1.0000001f), nan},
        {"acos(-2)", dmath::acos(-2.0f), nan},
        {"asin(nan)", dmath::asin(nan), nan},
        {"acos(nan)", dmath::acos(nan), nan},
        {"atan2(+0, -0)", dmath::atan2(0.0f, -0.0f), dmath::kPi},
        {"atan2(-0, -1)", dmath::atan2(-0.0f, -1.0f), -dmath::kPi},
        {"atan2(-0, +0)", dmath::atan2(-0.0f, 0.0f), -0.0f},
        {"atan2(1, -0)", dmath::atan2(1.0f, -0.0f), dmath::kPi / 2},
        {"atan2(-inf, 5)", dmath::atan2(-inf, 5.0f), -dmath::kPi / 2},
        {"atan2(inf, -inf)", dmath::atan2(inf, -inf), 2.35619449f},
        {"atan2(-inf, inf)", dmath::atan2(-inf, inf), -dmath::kPi / 4},
        {"atan2(-1, inf)", dmath::atan2(-1.0f, inf), -0.0f},
        {"atan2(1, -inf)", dmath::atan2(1.0f, -inf), dmath::kPi},
        {"atan2(nan, 1)", dmath::atan2(nan, 1.0f), nan},
        {"exp2(0)", dmath::exp2(0.0f), 1.0f},
        {"exp2(-10)", dmath::exp2(-10.0f), 0x1p-10f},
        {"exp2(127)", dmath::exp2(127.0f), 0x1p127f},
        {"exp2(-149)", dmath::exp2(-149.0f), 0x1p-149f},
        {"exp2(128)", dmath::exp2(128.0f), inf},
        {"exp2(-151)", dmath::exp2(-151.0f), 0.0f},
        {"exp2(-inf)", dmath::exp2(-inf), 0.0f},
        {"exp2(inf)", dmath::exp2(inf), inf},
        {"exp2(nan)", dmath::exp2(nan), nan},
    };
    // A bit comparison is needed here, because a zero of the wrong sign would pass an ulp check.
    for (const Case& c : cases) EXPECT_TRUE(sameBits(c.got, c.expected)) << c.what << " gave " << c.got;
}

TEST(DeterministicMath, Atan2HandlesSignedZerosAndInfinitiesLikeTheLibrary) {
    const float inf = std::numeric_limits<float>::infinity();
    // Each value is used as y and as x, which gives 81 pairs. 1e-40f is a denormal, and with
    // -3e38f it makes ratios beyond the float range.
    const float values[] = {
        0.0f, -0.0f, 1.0f, -1.0f, inf, -inf, 1e-40f, -3e38f, std::numeric_limits<float>::quiet_NaN()};
    for (float y : values) {
        for (float x : values) {
            const float ours = dmath::atan2(y, x);
            const float library = std::atan2(y, x);
            // Exact where the result is a zero or NaN (signs included); emscripten's library is
            // one ulp below pi/2 for atan2(+-inf, x), so elsewhere one ulp.
            if (std::isnan(library) || library == 0.0f)
                EXPECT_TRUE(sameBits(ours, library)) << "atan2(" << y << ", " << x << ") = " << ours;
            else
                EXPECT_LE(ulpsApart(ours, library), 1) << "atan2(" << y << ", " << x << ") = " << ours;
        }
    }
}
