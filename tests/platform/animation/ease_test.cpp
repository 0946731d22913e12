/*
 * Checks the easing curves at their ends and midpoints, their clamping and symmetry, and the
 * conversion between curves and names. One table drives both the curve test and the name test, so
 * a curve added to it is covered by both.
 */
#include <gtest/gtest.h>

#include "platform/animation/ease.h"

namespace {
struct EaseCase {
    Ease ease;
    // Expected value at t = 0.5: InQuad gives 0.5 squared, 0.25, and OutQuad mirrors it to 0.75.
    // The Back curves overshoot, so their midpoints lie outside 0 to 1.
    float half;
};

// Midpoints from the closed forms of the curves, worked out by hand.
const EaseCase kCases[] = {
    {Ease::Linear, 0.5f},      {Ease::InSine, 0.29289322f}, {Ease::OutSine, 0.70710678f},
    {Ease::InOutSine, 0.5f},   {Ease::InQuad, 0.25f},       {Ease::OutQuad, 0.75f},
    {Ease::InOutQuad, 0.5f},   {Ease::InCubic, 0.125f},     {Ease::OutCubic, 0.875f},
    {Ease::InOutCubic, 0.5f},  {Ease::InQuart, 0.0625f},    {Ease::OutQuart, 0.9375f},
    {Ease::InOutQuart, 0.5f},  {Ease::InExpo, 0.03125f},    {Ease::OutExpo, 0.96875f},
    {Ease::InOutExpo, 0.5f},   {Ease::InBack, -0.0876975f}, {Ease::OutBack, 1.0876975f},
    {Ease::InOutBack, 0.5f},   {Ease::InBounce, 0.234375f}, {Ease::OutBounce, 0.765625f},
    {Ease::InOutBounce, 0.5f}, {Ease::Unset, 0.75f},
};
}  // namespace

TEST(Ease, EveryCurveStartsAtZeroPassesItsMidpointAndEndsExactlyAtOne) {
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(easeName(c.ease));
        // Exact on purpose. The usual InExpo formula, 2^(10(t - 1)), gives 1/1024 at zero, so the
        // ends need their own handling.
        EXPECT_EQ(evaluateEase(c.ease, 0.0f), 0.0f);
        EXPECT_NEAR(evaluateEase(c.ease, 0.5f), c.half, 1e-5f);
        EXPECT_EQ(evaluateEase(c.ease, 1.0f), 1.0f);
    }
}

TEST(Ease, TimeOutsideTheUnitRangeIsClamped) {
    EXPECT_EQ(evaluateEase(Ease::OutBack, -0.5f), 0.0f);
    // Without the clamp this would be 1.5 squared, 2.25.
    EXPECT_EQ(evaluateEase(Ease::InQuad, 1.5f), 1.0f);
}

TEST(Ease, InOutCurvesAreSymmetricAboutTheMidpoint) {
    // For InOutQuad, t = 0.3 gives 0.18 and t = 0.7 gives 0.82, which add up to 1.
    for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutExpo,
                   Ease::InOutBack, Ease::InOutBounce}) {
        SCOPED_TRACE(easeName(e));
        for (float t : {0.1f, 0.3f, 0.45f})
            EXPECT_NEAR(evaluateEase(e, t) + evaluateEase(e, 1.0f - t), 1.0f, 1e-5f);
    }
}

TEST(Ease, NamesRoundTripAndUnknownNamesLeaveTheValue) {
    for (const EaseCase& c : kCases) {
        Ease parsed = Ease::Linear;
        ASSERT_TRUE(parseEase(easeName(c.ease), parsed)) << easeName(c.ease);
        EXPECT_EQ(parsed, c.ease);
    }
    Ease e = Ease::InCubic;
    EXPECT_FALSE(parseEase("outquad", e));
    EXPECT_EQ(e, Ease::InCubic);
}
