/*
 * Covers the SquidGame flag of a level record: its value when well formed, its fallback to false
 * when malformed, and the hint for a misspelled key. Flags are spliced as raw JSON into the middle
 * one of three records, so a flag that leaked into its neighbours, or a record dropped for it,
 * would show.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "game/level/records/level_file.h"

namespace {
constexpr std::string_view kFile = "levels.json";

// Record 1 holds the flag under test; records 0 and 2 around it have none.
LevelFile::Result parseWithFlag(std::string_view flag) {
    return LevelFile::parse(R"({"levels": [{"Level": 1}, {"Level": 7, "Timer": 40, "SquidGame": )" +
                                std::string(flag) + R"(, "Finishes": ["TopCenter"]}, {"Level": 8}]})",
                            kFile);
}
}  // namespace

TEST(LevelFileSquid, TheFlagIsReadPerRecordAndRecordsWithoutItPlayPlain) {
    // An explicit false must parse as ok, unlike the malformed flags below, which also leave
    // SquidGame false.
    for (const auto& [flag, squid] : {std::pair{"true", true}, std::pair{"false", false}}) {
        SCOPED_TRACE(flag);
        const auto r = parseWithFlag(flag);
        EXPECT_TRUE(r.ok()) << r.errors.front();
        ASSERT_EQ(r.levels.size(), 3u);
        EXPECT_FALSE(r.levels[0].SquidGame);
        EXPECT_EQ(r.levels[1].SquidGame, squid);
        EXPECT_FALSE(r.levels[2].SquidGame);
    }
}

TEST(LevelFileSquid, AMalformedFlagIsOneErrorAndTheRecordPlaysWithoutIt) {
    // The second column is the value as the message prints it: scalars as JSON text, containers by
    // kind and an empty string in words. Neither 1, 0 nor null is taken as a boolean.
    const struct {
        std::string_view flag;
        std::string_view shown;
    } cases[] = {
        {"1", "1"},
        {"0", "0"},
        {R"("true")", R"("true")"},
        {"null", "null"},
        {"[true]", "an array"},
        {R"({"on": true})", "an object"},
        {R"("")", "an empty string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        const auto r = parseWithFlag(c.flag);
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0], std::string(R"(levels.json: record 1 (Level 7): field "SquidGame": expected )"
                                           R"(true or false, got )") +
                                   std::string(c.shown) + "; the level plays without it");
        ASSERT_EQ(r.levels.size(), 3u) << "the record with the bad flag was dropped";
        const LevelData& level = r.levels[1];
        EXPECT_EQ(level.Level, 7);
        EXPECT_FALSE(level.SquidGame);
        // The rest of the record is read as written.
        EXPECT_EQ(level.Timer, 40);
        EXPECT_EQ(level.Finishes.size(), 1u);
    }
}

// Keys must match in case too; one that differs only in case gets the right spelling in its error.
TEST(LevelFileSquid, AMisspelledFlagIsAnUnknownFieldThatNamesIt) {
    const auto r = LevelFile::parse(R"({"levels": [{"Level": 2, "squidGame": true}]})", kFile);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(
        r.errors[0],
        R"(levels.json: record 0 (Level 2): field "squidGame": unknown field; did you mean "SquidGame"?)");
}
