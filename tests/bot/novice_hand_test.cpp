/*
 * Checks the statistics and repeatability of NoviceHand::aim. spreadOf draws kDraws aims from one
 * hand and reduces them to a Spread, which the first test holds against tolerances wide enough for
 * sampling noise. The other two tests call aim directly, with a zero vector and with equal and
 * unequal seeds.
 */
#include "app/bot/novice_hand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr int kDraws = 20000;

// The signed angle from `a` to `b`, in degrees.
float degreesBetween(const Vec2& a, const Vec2& b) {
    // The cross product over the dot product gives the signed angle without normalising, since
    // both scale by the same two lengths: from (1, 0) to (0, 1) they are 1 and 0, giving 90
    // degrees.
    return std::atan2(a.x * b.y - a.y * b.x, glm::dot(a, b)) * 180.0f / kPi;
}

struct Spread {
    float meanDegrees = 0;
    float deviationDegrees = 0;
    float withinOneDeviation = 0;
    // The extremes start at the opposite ends of 0 to 1, so that draws pull them apart.
    float minShare = 1;
    float maxShare = 0;
    float meanShare = 0;
};

Spread spreadOf(NoviceHand& hand, const Vec2& meant) {
    std::vector<float> errors;
    Spread s;
    for (int i = 0; i < kDraws; ++i) {
        const NoviceHand::Drag drag = hand.aim(meant);
        EXPECT_NEAR(glm::length(drag.direction), 1.0f, 1e-4f);
        errors.push_back(degreesBetween(meant, drag.direction));
        s.minShare = std::min(s.minShare, drag.reachShare);
        s.maxShare = std::max(s.maxShare, drag.reachShare);
        s.meanShare += drag.reachShare / kDraws;
    }
    // The mean must be complete before the next loop, which squares each error's distance from it.
    for (const float e : errors) s.meanDegrees += e / kDraws;
    for (const float e : errors) s.deviationDegrees += (e - s.meanDegrees) * (e - s.meanDegrees) / kDraws;
    s.deviationDegrees = std::sqrt(s.deviationDegrees);
    s.withinOneDeviation = static_cast<float>(std::count_if(errors.begin(), errors.end(),
                                                            [](float e) { return std::fabs(e) <= 15; })) /
                           kDraws;
    return s;
}
}  // namespace

// The aim misses by a normal angle of 15 degrees' deviation whatever the way meant, and the
// finger drags between 30 and 100 % of the reach, evenly.
TEST(NoviceHand, MissesByAGaussianAngleAndDragsAShareOfTheReach) {
    for (const Vec2& meant : {Vec2(1, 0), Vec2(0, -3), Vec2(-2, 2)}) {
        NoviceHand hand(11);
        const Spread s = spreadOf(hand, meant);
        EXPECT_NEAR(s.meanDegrees, 0.0f, 0.5f);
        EXPECT_NEAR(s.deviationDegrees, 15.0f, 0.5f);
        // A normal draw lies within one deviation about 68 % of the time; a uniform one over
        // the same deviation would 58 %.
        EXPECT_NEAR(s.withinOneDeviation, 0.683f, 0.015f);
        EXPECT_GE(s.minShare, 0.3f);
        EXPECT_LE(s.maxShare, 1.0f);
        // With even draws over a width of 0.7, about 1 in 70 falls below 0.31, some 286 of 20000,
        // so both ends are sure to be reached in practice.
        EXPECT_LT(s.minShare, 0.31f);
        EXPECT_GT(s.maxShare, 0.99f);
        EXPECT_NEAR(s.meanShare, 0.65f, 0.01f);
    }
}

TEST(NoviceHand, AZeroWayIsAimedLikeAnyOther) {
    NoviceHand hand(3);
    const NoviceHand::Drag drag = hand.aim(Vec2(0, 0));
    EXPECT_NEAR(glm::length(drag.direction), 1.0f, 1e-4f);
    EXPECT_FALSE(std::isnan(drag.direction.x));
}

TEST(NoviceHand, TheSameSeedGivesTheSameHand) {
    NoviceHand a(5), b(5), c(6);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const NoviceHand::Drag da = a.aim(Vec2(0, 1));
        const NoviceHand::Drag db = b.aim(Vec2(0, 1));
        const NoviceHand::Drag dc = c.aim(Vec2(0, 1));
        EXPECT_EQ(da.direction, db.direction);
        EXPECT_EQ(da.reachShare, db.reachShare);
        // One unequal direction in the hundred is enough.
        differs = differs || dc.direction != da.direction;
    }
    EXPECT_TRUE(differs);
}
