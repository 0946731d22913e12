#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/bot/herding_bot.h"
#include "app/session/game_session.h"
#include "game/level/flow/level_manager.h"
#include "game/level/records/level_data.h"
#include "support/game_assets_copy.h"
#include "support/session_options.h"

namespace {
std::string flock(const char* placement, const char* type, int count, int color) {
    return std::string("{\"FlockPlacement\": \"") + placement + "\", \"FlockAgentType\": \"" + type +
           "\", \"MaxAgentCount\": " + std::to_string(count) +
           ", \"Noise\": 0.4, \"ColorIndex\": " + std::to_string(color) + "}";
}

std::string sheep(const char* placement, int count, int color) {
    return flock(placement, "Sheep", count, color);
}
std::string wolves(const char* placement, int count) {
    return flock(placement, "Other", count, 0);
}

void print(const char* name, const LevelResult& r) {
    std::printf("[ bot      ] %s: %s after %.2f s, score %d\n", name, r.won ? "won" : "lost", r.playSeconds,
                r.score);
}

// The game's own assets, with one level record of the test's in place of the authored ones.
class OneLevelAssets {
public:
    OneLevelAssets(const std::string& finishes, const std::string& flocks, int timer)
        : copy("{\"levels\": [{\"Level\": 1, \"Timer\": " + std::to_string(timer) +
               ", \"PlayerPlacement\": \"Bottom\", \"Finishes\": [" + finishes + "], \"Flocks\": [" + flocks +
               "]}]}") {}
    GameAssetsCopy copy;
    const TempFolder& folder = copy.folder;
};

}  // namespace

// The field as the game builds it from its assets: the menu's start control, the dog getting
// up, pens with walls and mouths, and the authored tuning of flocks and dog.
// Level after level, as a player goes on from each won level to the next; every record on its
// own is played by the authored levels test.
TEST(HerdingBotInTheGame, WinsTheFirstLevelsOneAfterAnother) {
    constexpr int kLevelsInARow = 5;
    TempFolder data;
    GameSession session(sessionOptions(HERDING_ASSET_DIR, data.path(), 7));
    HerdingBot bot(session.scene());
    const std::vector<LevelData>& authored = session.field().levelManager->Levels;
    ASSERT_GE(authored.size(), static_cast<size_t>(kLevelsInARow));
    const std::vector<LevelData> levels(authored.begin(), authored.begin() + kLevelsInARow);
    for (const LevelData& level : levels) {
        const LevelResult r = session.playLevel([&](GameSession&) { bot.step(); }, level.Timer + 1);
        print(("level " + std::to_string(level.Level)).c_str(), r);
        EXPECT_EQ(r.level, level.Level);
        EXPECT_TRUE(r.won) << "level " << level.Level;
        EXPECT_LT(r.playSeconds, level.Timer);
    }
}

TEST(HerdingBotInTheGame, WinsHarderFields) {
    const struct {
        const char* name;
        std::string finishes;
        std::string flocks;
        int timer;
        uint64_t seed;
    } cases[] = {
        {"three colours", "\"TopLeft\", \"TopCenter\", \"TopRight\"",
         sheep("CenterLeft", 10, 0) + "," + sheep("CenterCenter", 10, 1) + "," + sheep("CenterRight", 10, 2),
         90, 1},
        {"a pen on the left side, sheep on the right",
         "\"TopLeft\", \"TopCenter\", \"TopRight\", \"LeftCenter\"", sheep("CenterRight", 10, 3), 60, 1},
        {"thirty sheep", "\"TopCenter\"", sheep("BottomCenter", 30, 0), 60, 1},
        {"two colours mixed", "\"TopLeft\", \"TopRight\"",
         sheep("CenterCenter", 10, 0) + "," + sheep("CenterCenter", 10, 1), 90, 1},
        {"wolves behind the sheep", "\"TopCenter\"",
         sheep("CenterCenter", 10, 0) + "," + wolves("BottomCenter", 3), 60, 2},
        {"wolves before the pen", "\"TopCenter\"",
         sheep("CenterCenter", 10, 0) + "," + wolves("TopCenter", 2), 60, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OneLevelAssets assets(c.finishes, c.flocks, c.timer);
        TempFolder data;
        GameSession session(sessionOptions(assets.folder.path(), data.path(), c.seed));
        HerdingBot bot(session.scene());
        const LevelResult r = session.playLevel([&](GameSession&) { bot.step(); }, c.timer + 1);
        print(c.name, r);
        EXPECT_TRUE(r.won);
        EXPECT_TRUE(session.field().errors.empty());
    }
}
