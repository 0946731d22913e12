#include "app/bot/novice_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/session/game_session.h"
#include "game/player/dynamic_joystick.h"
#include "game/player/player.h"
#include "platform/core/scene.h"
#include "support/session_options.h"
#include "support/temp_folder.h"

namespace {
constexpr double kFrame = 1.0 / 60.0;

// What one frame of a novice's play looked like from outside.
struct Moment {
    double time = 0;
    Vec2 dog{0, 0};
    bool held = false;
    bool newPlan = false;
    double planSeenAt = 0;
    Vec2 planDog{0, 0};
    Vec2 meant{0, 0};
    NoviceHand::Drag drag;
    // The joystick as the frame before left it.
    Vec3 moveVector{0, 0, 0};
    NovicePlayer::Phase phase = NovicePlayer::Phase::Idle;
};

struct Play {
    LevelResult result;
    std::vector<Moment> moments;
};

// The shipped first level, played by a novice for at most `seconds`.
Play playFirstLevel(uint64_t seed, double seconds = 600) {
    TempFolder data;
    GameSession session(sessionOptions(HERDING_ASSET_DIR, data.path(), seed));
    NovicePlayer novice(session.scene(), seed, &session);
    Play play;
    double lastPlan = -1;
    play.result = session.playLevel(
        [&](GameSession& s) {
            Moment m;
            m.time = s.scene().clock().time;
            m.dog =
                Vec2(s.field().player->node().worldPosition().x, s.field().player->node().worldPosition().z);
            m.moveVector = s.field().joystick->MoveVector();
            novice.step();
            m.held = novice.pointerHeld();
            m.phase = novice.phase();
            if (const auto& seen = novice.planSighting()) {
                m.newPlan = seen->time != lastPlan;
                lastPlan = seen->time;
                m.planSeenAt = seen->time;
                m.planDog = seen->dog;
            }
            m.meant = novice.meant();
            m.drag = novice.drag();
            play.moments.push_back(m);
        },
        seconds);
    return play;
}

const Moment* at(const std::vector<Moment>& moments, double time) {
    for (const Moment& m : moments)
        if (std::fabs(m.time - time) < 1e-9) return &m;
    return nullptr;
}
}  // namespace

// Every plan is made from the sighting a quarter second old, four times a second.
TEST(NovicePlayer, PlansFourTimesASecondOnWhatItSawAQuarterSecondAgo) {
    const Play play = playFirstLevel(1, 8);
    std::vector<double> planTimes;
    int dogMovedMeanwhile = 0;
    for (const Moment& m : play.moments) {
        if (!m.newPlan) continue;
        planTimes.push_back(m.time);
        EXPECT_GE(m.time - m.planSeenAt, 0.25 - 1e-6) << "at " << m.time;
        EXPECT_LT(m.time - m.planSeenAt, 0.25 + kFrame) << "at " << m.time;
        const Moment* seen = at(play.moments, m.planSeenAt);
        // The first plans may recall what was seen before the dog could move.
        if (!seen) continue;
        EXPECT_EQ(seen->dog, m.planDog) << "at " << m.time;
        if (glm::length(m.dog - m.planDog) > 0.5f) ++dogMovedMeanwhile;
    }
    ASSERT_GE(planTimes.size(), 20u);
    for (size_t i = 1; i < planTimes.size(); ++i)
        EXPECT_NEAR(planTimes[i] - planTimes[i - 1], 0.25, kFrame / 2) << "plan " << i;
    EXPECT_GT(dogMovedMeanwhile, 5);
}

// After the first press the finger is off the screen for 0.3 s in every 3 s, and only then.
TEST(NovicePlayer, LiftsTheFingerForAThirdOfASecondEveryThreeSeconds) {
    const Play play = playFirstLevel(1, 16);
    const auto firstHeld =
        std::find_if(play.moments.begin(), play.moments.end(), [](const Moment& m) { return m.held; });
    ASSERT_NE(firstHeld, play.moments.end());
    std::vector<double> liftStarts;
    std::vector<double> liftLengths;
    bool held = true;
    for (auto it = firstHeld; it != play.moments.end(); ++it) {
        if (held && !it->held) liftStarts.push_back(it->time);
        if (!held && it->held) liftLengths.push_back(it->time - liftStarts.back());
        held = it->held;
    }
    ASSERT_GE(liftLengths.size(), 3u) << "a level won in " << play.moments.back().time << " s is too short";
    for (const double length : liftLengths) EXPECT_NEAR(length, 0.3, kFrame * 1.5);
    for (size_t i = 1; i < liftStarts.size(); ++i)
        EXPECT_NEAR(liftStarts[i] - liftStarts[i - 1], 3.0, kFrame * 1.5);
}

// The joystick runs the dog where the hand aimed, which is not quite where the plan meant.
TEST(NovicePlayer, TheJoystickFollowsTheNoisyAimNotThePlan) {
    const Play play = playFirstLevel(3, 10);
    int checked = 0;
    int missed = 0;
    for (size_t i = 2; i < play.moments.size(); ++i) {
        const Moment& before = play.moments[i - 1];
        const Moment& now = play.moments[i];
        // The drag of the frame before, held through it and the one before that.
        if (!before.held || !play.moments[i - 2].held || before.newPlan || before.drag.reachShare <= 0)
            continue;
        const Vec2 moved(now.moveVector.x, now.moveVector.z);
        if (glm::length(moved) < 0.5f) continue;
        EXPECT_GT(glm::dot(moved, before.drag.direction), 0.9999f) << "at " << now.time;
        ++checked;
        const Vec2 meant = before.meant / glm::length(before.meant);
        if (glm::dot(meant, before.drag.direction) < std::cos(3.0f * 3.14159265f / 180.0f)) ++missed;
    }
    EXPECT_GT(checked, 200);
    // About five in six aims miss by more than 3 degrees.
    EXPECT_GT(missed, checked / 2);
}

// From the bottom of the first level the pen is at the top and the flock between: the dog first
// heads for a point below the flock, then pushes up towards the pen.
TEST(NovicePlayer, WalksBehindTheFlockThenPushesTowardsThePen) {
    const Play play = playFirstLevel(4, 20);
    const auto firstPlan =
        std::find_if(play.moments.begin(), play.moments.end(), [](const Moment& m) { return m.newPlan; });
    ASSERT_NE(firstPlan, play.moments.end());
    EXPECT_EQ(firstPlan->phase, NovicePlayer::Phase::Approach);
    // The dog starts at the bottom; the flock is round the middle.
    const Vec2 target = firstPlan->planDog + firstPlan->meant;
    EXPECT_LT(target.y, -1.5f);
    EXPECT_GT(target.y, -8.0f);
    const auto push = std::find_if(play.moments.begin(), play.moments.end(),
                                   [](const Moment& m) { return m.phase == NovicePlayer::Phase::Push; });
    ASSERT_NE(push, play.moments.end());
    EXPECT_GT(push->meant.y, 0.0f);
}

// The same seed gives the same game; another seed another one.
TEST(NovicePlayer, TheSameSeedPlaysTheSameGame) {
    const Play a = playFirstLevel(5);
    const Play b = playFirstLevel(5);
    const Play c = playFirstLevel(6);
    EXPECT_EQ(a.result.won, b.result.won);
    EXPECT_EQ(a.result.playSeconds, b.result.playSeconds);
    EXPECT_EQ(a.result.score, b.result.score);
    EXPECT_EQ(a.result.coins, b.result.coins);
    ASSERT_EQ(a.moments.size(), b.moments.size());
    for (size_t i = 0; i < a.moments.size(); ++i) {
        ASSERT_EQ(a.moments[i].dog, b.moments[i].dog) << "frame " << i;
        ASSERT_EQ(a.moments[i].drag.direction, b.moments[i].drag.direction) << "frame " << i;
    }
    bool differs = a.moments.size() != c.moments.size();
    for (size_t i = 0; !differs && i < a.moments.size(); ++i) differs = a.moments[i].dog != c.moments[i].dog;
    EXPECT_TRUE(differs);
}
