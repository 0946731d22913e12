#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/bot/herding_bot.h"
#include "app/session/game_session.h"
#include "support/game_assets_copy.h"
#include "support/session_options.h"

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

// A timer above 0 replaces the record's own, as the rotation after level 20 does.
nlohmann::json asLevelOne(nlohmann::json record, int timer) {
    record["Level"] = 1;
    if (timer > 0) record["Timer"] = timer;
    return nlohmann::json{{"levels", {record}}};
}

class OneRecordAssets {
public:
    OneRecordAssets(int level, int timer)
        : record(authoredRecord(level)), assets(asLevelOne(record, timer).dump()) {}
    nlohmann::json record;
    GameAssetsCopy assets;
};

// One play of a record: with its own timer, or with the timer the rotation after level 20 sets.
struct TimedRecord {
    int level = 0;
    int rotationTimer = 0;
};

void PrintTo(const TimedRecord& c, std::ostream* os) {
    *os << "level " << c.level;
    if (c.rotationTimer > 0) *os << " at " << c.rotationTimer << " s";
}

constexpr int kRotationTimer = 60;
constexpr int kFirstRotationRecord = 3;
constexpr int kLastRotationRecord = 20;

std::vector<TimedRecord> timedRecords() {
    std::vector<TimedRecord> cases;
    for (int level = 1; level <= kLastLevel; ++level) cases.push_back({level, 0});
    for (int level = kFirstRotationRecord; level <= kLastRotationRecord; ++level)
        cases.push_back({level, kRotationTimer});
    return cases;
}

class AuthoredLevel : public testing::TestWithParam<TimedRecord> {};
}  // namespace

TEST_P(AuthoredLevel, IsWonByTheBotInsideItsTimer) {
    const TimedRecord& c = GetParam();
    const OneRecordAssets assets(c.level, c.rotationTimer);
    ASSERT_TRUE(assets.record.is_object()) << "no record for level " << c.level;
    const int ownTimer = assets.record.value("Timer", 0);
    ASSERT_GT(ownTimer, 0) << "level " << c.level << " has no timer of its own";
    const int timer = c.rotationTimer > 0 ? c.rotationTimer : ownTimer;

    TempFolder data;
    GameSession session(sessionOptions(assets.assets.path(), data.path(), kSeed));
    ASSERT_TRUE(session.field().errors.empty()) << session.field().errors.front();
    HerdingBot bot(session.scene());
    const LevelResult r = session.playLevel([&](GameSession&) { bot.step(); }, timer + 1);

    std::printf("[ margin   ] level %2d%s: %s after %5.1f s of %3d s, %5.1f s left, score %d\n", c.level,
                c.rotationTimer > 0 ? " (rotation)" : "           ", r.won ? "won " : "lost", r.playSeconds,
                timer, timer - r.playSeconds, r.score);
    EXPECT_TRUE(r.won) << "level " << c.level << " with a timer of " << timer;
    EXPECT_LT(r.playSeconds, timer) << "level " << c.level << " with a timer of " << timer;
}

INSTANTIATE_TEST_SUITE_P(OwnTimerAndRotation, AuthoredLevel, testing::ValuesIn(timedRecords()),
                         [](const testing::TestParamInfo<TimedRecord>& info) {
                             return "Level" + std::to_string(info.param.level) +
                                    (info.param.rotationTimer > 0
                                         ? "At" + std::to_string(info.param.rotationTimer)
                                         : std::string());
                         });

// Seeds on which the dog once stood stalled for the rest of the level while going round: pinned
// against its bound by a herd near the fence (record 11), and sent back and forth between a
// wolf and the herd it was going round (record 15).
TEST(AuthoredLevelStalls, TheDogGetsOutAndTheLevelIsWon) {
    const struct {
        int level;
        uint64_t seed;
    } cases[] = {{11, 21}, {15, 24}};
    for (const auto& c : cases) {
        const OneRecordAssets assets(c.level, 0);
        ASSERT_TRUE(assets.record.is_object()) << "no record for level " << c.level;
        const int timer = assets.record.value("Timer", 0);
        TempFolder data;
        GameSession session(sessionOptions(assets.assets.path(), data.path(), c.seed));
        HerdingBot bot(session.scene());
        const LevelResult r = session.playLevel([&](GameSession&) { bot.step(); }, timer + 1);
        EXPECT_TRUE(r.won) << "level " << c.level << " seed " << c.seed << ", score " << r.score;
    }
}
