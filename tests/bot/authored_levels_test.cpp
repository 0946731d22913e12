#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/bot/herding_bot.h"
#include "app/session/game_session.h"
#include "support/game_assets_copy.h"

namespace {
constexpr int kLastLevel = 21;
constexpr uint64_t kSeed = 1;

// The game's assets with only the record of `level` left in the level file, numbered 1, so
// that a fresh player plays it first. Record 21 is otherwise only played in the video mode,
// and records 3 to 20 come back in the rotation after level 20: each must be won on its own.
nlohmann::json authoredRecord(int level) {
    const nlohmann::json authored =
        nlohmann::json::parse(readRawFile(std::string(HERDING_ASSET_DIR) + "/levels/levels.json"));
    for (const nlohmann::json& entry : authored["levels"])
        if (entry["Level"] == level) return entry;
    return nullptr;
}

nlohmann::json asLevelOne(nlohmann::json record) {
    record["Level"] = 1;
    return nlohmann::json{{"levels", {record}}};
}

class OneRecordAssets {
public:
    explicit OneRecordAssets(int level) : record(authoredRecord(level)), assets(asLevelOne(record).dump()) {}
    nlohmann::json record;
    GameAssetsCopy assets;
};

class AuthoredLevel : public testing::TestWithParam<int> {};
}  // namespace

TEST_P(AuthoredLevel, IsWonByTheBotInsideItsTimer) {
    const int level = GetParam();
    const OneRecordAssets assets(level);
    ASSERT_TRUE(assets.record.is_object()) << "no record for level " << level;
    const int timer = assets.record.value("Timer", 0);
    ASSERT_GT(timer, 0) << "level " << level << " has no timer of its own";

    TempFolder data;
    SessionOptions options;
    options.assetDir = assets.assets.path();
    options.dataDir = data.path();
    options.seed = kSeed;
    GameSession session(options);
    ASSERT_TRUE(session.field().errors.empty()) << session.field().errors.front();
    HerdingBot bot(session.scene());
    const LevelResult r = session.playLevel([&](GameSession&) { bot.step(); }, timer + 1);

    std::printf("[ margin   ] level %2d: %s after %5.1f s of %3d s, %5.1f s left, score %d\n", level,
                r.won ? "won " : "lost", r.playSeconds, timer, timer - r.playSeconds, r.score);
    EXPECT_TRUE(r.won) << "level " << level;
    EXPECT_LT(r.playSeconds, timer) << "level " << level;
}

INSTANTIATE_TEST_SUITE_P(OneToTwentyOne, AuthoredLevel, testing::Range(1, kLastLevel + 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });
