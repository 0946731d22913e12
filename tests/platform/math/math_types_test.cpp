/*
 * Checks the vector, quaternion and colour helpers against known values and against glm. Euler
 * triples are in degrees, while unitAxisTurn takes radians. Rotations are compared in two ways: by
 * the absolute dot product where only the orientation matters, since q and -q are the same turn,
 * and component by component where the result has to match glm, sign included.
 */
#include "platform/math/math_types.h"
#include "platform/math/color.h"

#include <gtest/gtest.h>

TEST(ApproxEqual, UsesSumOfSquaresBelowOneTenBillionth) {
    // The limit amounts to a length of 1e-5: a difference of 5e-6 squares to 2.5e-11 and passes,
    // while 2e-5 squares to 4e-10 and fails.
    EXPECT_TRUE(approxEqual(Vec3(1, 2, 3), Vec3(1, 2, 3.000005f)));
    EXPECT_FALSE(approxEqual(Vec3(0, 0, 0), Vec3(0, 0, 2e-5f)));
    EXPECT_TRUE(isZero(Vec3(0, 5e-6f, 0)));
    EXPECT_TRUE(approxEqual(ColorRGBA(1, 0, 0, 1), ColorRGBA(1, 0, 0, 1)));
    // Alpha counts like the other channels: 0.001 squared is 1e-6, well over the limit.
    EXPECT_FALSE(approxEqual(ColorRGBA(1, 0, 0, 1), ColorRGBA(1, 0, 0, 0.999f)));
}

TEST(Euler, RoundTripsAndFollowsAxisConventions) {
    struct Case {
        Vec3 euler;
    } cases[] = {{{0, 90, 0}}, {{30, 45, 10}}, {{0, 0, 90}}, {{350, 10, 270}}};
    for (const auto& c : cases) {
        const Vec3 back = eulerFromQuat(quatFromEuler(c.euler));
        // Different Euler triples can name one turn, so the rotations they build are compared, not
        // the angles.
        const Quat a = quatFromEuler(c.euler), b = quatFromEuler(back);
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f);
    }
    // A turn of +90 about y faces +x; the inverse of a turn maps back.
    const Vec3 f = forwardOf(quatFromEuler(Vec3(0, 90, 0)));
    EXPECT_NEAR(f.x, 1.0f, 1e-6f);
    EXPECT_NEAR(f.z, 0.0f, 1e-6f);
    const Vec3 e = eulerFromQuat(quatFromEuler(Vec3(0, -180, 0)));
    // -180 and 180 are the same turn; this pins down which of them comes back.
    EXPECT_NEAR(e.y, 180.0f, 1e-3f);
}

TEST(LookRotation, PointsForwardAlongDirection) {
    const Vec3 dir = glm::normalize(Vec3(1, 0, 1));
    const Vec3 f = forwardOf(lookRotation(dir));
    EXPECT_NEAR(glm::length(f - dir), 0.0f, 1e-5f);
}

TEST(Color, BytesConvertByDividingBy255) {
    const ColorRGBA c = ColorRGBA::fromBytes(ColorBytes{255, 128, 0, 255});
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_TRUE(c.toBytes() == (ColorBytes{255, 128, 0, 255}));
}

// Our turn and slerp replace glm's (which call the C library's sin and acos): same values,
// up to rounding, on both sides of the short way and for t past the ends.
TEST(QuaternionTurns, AgreeWithGlmUpToRounding) {
    const struct {
        float radians;
        Vec3 axis;
    } turns[] = {{0.0f, {0, 1, 0}},           {1.0f, {1, 0, 0}},
                 {-2.5f, {0, 0, 1}},          {3.14159265f, {0.6f, 0.0f, 0.8f}},
                 {7.0f, {0.0f, -1.0f, 0.0f}}, {-40.0f, {0.48f, 0.6f, 0.64f}}};
    for (const auto& c : turns) {
        // 7 radians is more than a full turn. Its half angle of 3.5 makes w negative, so wrapping
        // the angle by 2 pi first would flip every sign and fail.
        const Quat ours = unitAxisTurn(c.radians, c.axis);
        const Quat theirs = glm::angleAxis(c.radians, c.axis);
        EXPECT_NEAR(glm::length(glm::vec4(ours.x - theirs.x, ours.y - theirs.y, ours.z - theirs.z,
                                          ours.w - theirs.w)),
                    0.0f, 1e-6f)
            << c.radians;
    }
    const Quat a = quatFromEuler(Vec3(10, 20, 30));
    const struct {
        Quat b;
        float t;
    } slerps[] = {{quatFromEuler(Vec3(80, -40, 5)), 0.3f},
                  {-quatFromEuler(Vec3(80, -40, 5)), 0.7f},
                  {quatFromEuler(Vec3(0, 170, 0)), 1.2f},
                  {quatFromEuler(Vec3(0, 90, 0)), -0.1f},
                  {a, 0.5f},
                  {quatFromEuler(Vec3(10, 20, 30.001f)), 0.5f}};
    for (const auto& c : slerps) {
        // With equal ends the sine of the angle between them is 0, and the plain slerp formula
        // divides by it; the last case, 0.001 degrees apart, comes close to that.
        const Quat ours = slerp(a, c.b, c.t);
        const Quat theirs = glm::slerp(a, c.b, c.t);
        EXPECT_NEAR(glm::length(glm::vec4(ours.x - theirs.x, ours.y - theirs.y, ours.z - theirs.z,
                                          ours.w - theirs.w)),
                    0.0f, 2e-6f)
            << c.t;
    }
}
