/*
 * Checks a critically damped spring step that moves a value towards a target. The velocity goes in
 * and out by reference, so a caller keeps one variable per damped value and passes it back on the
 * next call. Single steps are compared with worked numbers; the other cases cover repeated steps,
 * carried velocity, very long distances, and steps or smooth times of zero and below.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/smooth_damp.h"

namespace {
struct StepCase {
    float current, target, velocity, smoothTime, dt;
    float expectedValue, expectedVelocity;
};

// One step worked out by hand from omega = 2 / smoothTime, x = omega * dt,
// e = 1 / (1 + x + 0.48 x^2 + 0.235 x^3).
const StepCase kSteps[] = {
    // x = 0.2, e = 0.8189472
    {0.0f, 1.0f, 0.0f, 1.0f, 0.1f, 0.0172634f, 0.3275789f},
    // x = 0.4: e = 1 / 1.49184 = 0.6703132; temp = (1 + 4 * -2) * 0.1 = -0.7
    {0.0f, 2.0f, 1.0f, 0.5f, 0.1f, 0.1901544f, 2.5471900f},
};
}  // namespace

TEST(SmoothDamp, OneStepMatchesTheClosedForm) {
    for (const StepCase& c : kSteps) {
        float v = c.velocity;
        // With change = current - target and temp = (v + omega * change) * dt, the value is target
        // + (change + temp) * e and the new velocity is (v - omega * temp) * e. The second row
        // gives 2 + (-2 - 0.7) * 0.6703132 = 0.1901544 and (1 + 2.8) * 0.6703132 = 2.54719.
        EXPECT_NEAR(smoothDamp(c.current, c.target, v, c.smoothTime, c.dt), c.expectedValue, 1e-5f);
        EXPECT_NEAR(v, c.expectedVelocity, 1e-5f);

        // Only y moves; x and z start at rest on their targets and must stay there.
        Vec3 vv(0, c.velocity, 0);
        const Vec3 out = smoothDamp(Vec3(5, c.current, -3), Vec3(5, c.target, -3), vv, c.smoothTime, c.dt);
        EXPECT_NEAR(out.y, c.expectedValue, 1e-5f);
        EXPECT_NEAR(vv.y, c.expectedVelocity, 1e-5f);
        EXPECT_FLOAT_EQ(out.x, 5.0f);
        EXPECT_FLOAT_EQ(out.z, -3.0f);
    }
}

TEST(SmoothDamp, ConvergesWithoutPassingTheTarget) {
    const Vec3 target(3, 0, -4);
    Vec3 p(0, 0, 0);
    Vec3 v(0, 0, 0);
    float lastDistance = glm::length(target - p);
    for (int i = 0; i < 200; ++i) {
        p = smoothDamp(p, target, v, 0.75f, 1.0f / 60.0f);
        const float d = glm::length(target - p);
        ASSERT_LE(d, lastDistance) << "frame " << i;
        // p starts at the origin and heads straight for the target, so this dot product turns
        // negative once p is beyond it.
        ASSERT_GE(glm::dot(target - p, target), 0.0f) << "passed the target in frame " << i;
        lastDistance = d;
    }
    EXPECT_LT(lastDistance, 0.01f);
}

TEST(SmoothDamp, KeepsItsVelocityBetweenCalls) {
    // Already at the target but moving: the kept velocity carries it on before it comes back.
    float v = 2.0f;
    // Here temp is 2 * 0.1 = 0.2 and e is 0.67, which takes the value to about 1.134.
    const float first = smoothDamp(1.0f, 1.0f, v, 0.5f, 0.1f);
    EXPECT_GT(first, 1.0f);

    // Two half steps with the kept velocity land near one whole step; restarting the second
    // half from rest lags behind.
    float kept = 0.0f;
    const float half = smoothDamp(0.0f, 1.0f, kept, 0.5f, 0.05f);
    const float twoHalves = smoothDamp(half, 1.0f, kept, 0.5f, 0.05f);
    float rest = 0.0f;
    const float restarted = smoothDamp(half, 1.0f, rest, 0.5f, 0.05f);
    float whole = 0.0f;
    const float oneStep = smoothDamp(0.0f, 1.0f, whole, 0.5f, 0.1f);
    // The two halves reach about 0.0611 and the whole step 0.0616, while the restarted one gets
    // only to 0.0342.
    EXPECT_NEAR(twoHalves, oneStep, 0.01f);
    EXPECT_GT(twoHalves, restarted + 0.01f);
}

TEST(SmoothDamp, HasNoSpeedLimit) {
    float v1 = 0.0f;
    float vHuge = 0.0f;
    const float small = smoothDamp(0.0f, 1.0f, v1, 0.3f, 0.02f);
    const float huge = smoothDamp(0.0f, 1.0e6f, vHuge, 0.3f, 0.02f);
    // From rest, a step is proportional to the distance, so any speed cap would lower this ratio.
    EXPECT_NEAR(huge / small, 1.0e6f, 1.0e6f * 1e-4f);
    EXPECT_NEAR(vHuge / v1, 1.0e6f, 1.0e6f * 1e-4f);

    Vec3 v(0, 0, 0);
    const Vec3 step = smoothDamp(Vec3(0, 0, 0), Vec3(0, 0, 1.0e6f), v, 0.3f, 0.02f);
    EXPECT_NEAR(step.z, huge, std::abs(huge) * 1e-5f);
}

TEST(SmoothDamp, ZeroOrNegativeStepLeavesValueAndVelocity) {
    for (float dt : {0.0f, -0.1f}) {
        float v = 3.0f;
        // The comparison is exact: such a step must hand back the inputs untouched, not merely
        // close to them.
        EXPECT_EQ(smoothDamp(2.0f, 10.0f, v, 0.5f, dt), 2.0f);
        EXPECT_EQ(v, 3.0f);
        Vec3 vv(1, 2, 3);
        EXPECT_EQ(smoothDamp(Vec3(1, 1, 1), Vec3(9, 9, 9), vv, 0.5f, dt), Vec3(1, 1, 1));
        EXPECT_EQ(vv, Vec3(1, 2, 3));
    }
}

TEST(SmoothDamp, NonPositiveSmoothTimeSnapsAlmostAtOnceWithoutNaN) {
    for (float smoothTime : {0.0f, -1.0f}) {
        Vec3 v(0, 0, 0);
        // A smooth time of 0 would make omega infinite and e 0, and their product NaN, so it has
        // to be replaced by something above zero before the division.
        const Vec3 out = smoothDamp(Vec3(0, 0, 0), Vec3(4, 0, 0), v, smoothTime, 0.02f);
        EXPECT_FALSE(std::isnan(out.x) || std::isnan(v.x));
        EXPECT_NEAR(out.x, 4.0f, 1e-3f);
    }
}
