#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/bot/herding_bot.h"
#include "app/session/game_session.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "game/level/flow/finish.h"
#include "game/level/flow/level_manager.h"
#include "support/session_options.h"
#include "support/temp_folder.h"

namespace {
// The shipped assets in the video mode: every level plays record 21, whose pens want 30 (the
// first) and 50 (the others) sheep more than its flocks bring; only its adding gates make up
// the difference.
class VideoModeInPlay : public testing::TestWithParam<uint64_t> {
protected:
    VideoModeInPlay() : session(options()) {}

    SessionOptions options() {
        SessionOptions o = sessionOptions(HERDING_ASSET_DIR, data.path(), GetParam());
        o.videoMode = true;
        return o;
    }

    // The sheep of the pen's colour that the flocks brought, before any gate.
    int sheepOf(const Finish& pen) {
        int n = 0;
        for (const Flock* flock : session.field().flocks) {
            if (!flock->node().activeInHierarchy() || flock->FlockAgentType != FlockAgentType::Sheep)
                continue;
            for (const FlockAgent* agent : flock->AgentList)
                if (approxEqual(agent->FlockAgentColor, pen.FlockAgentColor)) ++n;
        }
        return n;
    }

    TempFolder data;
    GameSession session;
};
}  // namespace

TEST_P(VideoModeInPlay, TheBotFillsRecord21sPensThroughItsGatesInsideItsTimer) {
    ASSERT_TRUE(session.field().errors.empty()) << session.field().errors.front();
    const LevelManager& level = *session.field().levelManager;
    ASSERT_NE(level.CurrentLevelData, nullptr);
    ASSERT_EQ(level.CurrentLevelData->Level, 21);
    const int timer = level.CurrentLevelData->Timer;
    ASSERT_GT(timer, 0);
    int required = 0;
    for (size_t i = 0; i < level.CurrentLevelData->Finishes.size(); ++i) {
        const Finish& pen = *session.field().pens.at(i);
        EXPECT_EQ(pen.MinRequiredAgent, (i == 0 ? 30 : 50) + sheepOf(pen)) << "pen " << i;
        required += pen.MinRequiredAgent;
    }

    HerdingBot bot(session.scene(), &session);
    const LevelResult r = session.playLevel([&](GameSession&) { bot.step(); }, timer + 1);
    std::printf("[ margin   ] video mode, seed %2llu: %s after %5.1f s of %3d s, score %d of %d\n",
                static_cast<unsigned long long>(GetParam()), r.won ? "won " : "lost", r.playSeconds, timer,
                r.score, required);
    EXPECT_TRUE(r.won);
    EXPECT_LT(r.playSeconds, timer);
    EXPECT_EQ(r.score, required) << "the pens decide the level, not the progress bar's count of the flocks";
}

INSTANTIATE_TEST_SUITE_P(Seeds, VideoModeInPlay, testing::Values(1u, 4u, 7u, 12u, 13u, 15u, 16u),
                         [](const testing::TestParamInfo<uint64_t>& info) {
                             return "Seed" + std::to_string(info.param);
                         });
