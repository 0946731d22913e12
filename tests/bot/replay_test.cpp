/*
 * Plays the same two levels twice from one seed, each time with a new session, bot and temporary
 * folder, then compares the level results and the text of the three files left behind. Results are
 * compared exactly, without tolerances, so even a tiny drift in play time fails.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/bot/herding_bot.h"
#include "app/session/game_session.h"
#include "support/session_options.h"
#include "support/temp_folder.h"

namespace {

struct RunRecord {
    std::vector<LevelResult> results;
    std::string save;
    std::string analytics;
    std::string preferences;
};

RunRecord playTwoLevels(uint64_t seed) {
    TempFolder folder;
    RunRecord run;
    {
        // Session and bot live in this inner block, so both are gone before the files are read
        // below. The bot is declared second and so destroyed first, while the scene it was given
        // still exists.
        GameSession session(sessionOptions(HERDING_ASSET_DIR, folder.path(), seed));
        // The bot's pointer input is a function of what the field shows, so the same game gives
        // the same input, and any drift in the game shows up as different presses.
        HerdingBot bot(session.scene());
        const std::function<void(GameSession&)> player = [&](GameSession&) { bot.step(); };
        for (int i = 0; i < 2; ++i) run.results.push_back(session.playLevel(player));
        session.quit();
    }
    run.save = readRawFile(folder.file("GD/Velmo.dat"));
    run.analytics = readRawFile(folder.file("analytics.jsonl"));
    run.preferences = readRawFile(folder.file("prefs.json"));
    return run;
}

}  // namespace

TEST(Replay, TheSameSeedAndTheSameBotInputGiveTheSameOutcomeAndTheSameFiles) {
    const RunRecord first = playTwoLevels(11);
    const RunRecord second = playTwoLevels(11);
    // Two empty saves would compare equal and prove nothing.
    ASSERT_FALSE(first.save.empty()) << "the run saved no file";
    ASSERT_EQ(first.results.size(), second.results.size());
    for (size_t i = 0; i < first.results.size(); ++i) {
        // Names the level's index in any failure below.
        SCOPED_TRACE(i);
        EXPECT_EQ(first.results[i].level, second.results[i].level);
        EXPECT_EQ(first.results[i].won, second.results[i].won);
        EXPECT_EQ(first.results[i].playSeconds, second.results[i].playSeconds);
        EXPECT_EQ(first.results[i].score, second.results[i].score);
        EXPECT_EQ(first.results[i].coins, second.results[i].coins);
    }
    EXPECT_EQ(first.save, second.save);
    EXPECT_EQ(first.analytics, second.analytics);
    EXPECT_EQ(first.preferences, second.preferences);
}
