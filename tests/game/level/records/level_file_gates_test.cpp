/*
 * Tests how LevelFile::parse reads the Gates array of a level record. A helper wraps a piece of
 * JSON in a one-record file held in memory, and the tests compare the gates, the exact error text
 * and, for bad gates, the captured log. A faulty gate, or the whole list if it is no array, is
 * dropped while the level stays.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "game/level/records/level_file.h"
#include "platform/core/log.h"

namespace {
constexpr std::string_view kFile = "levels.json";

// The text goes in unchecked as the value of Gates, so a test can also pass something that is no
// array; messages then name record 0 and Level 3.
LevelFile::Result parseRecord(std::string_view gates) {
    return LevelFile::parse(
        "{\"levels\": [{\"Level\": 3, \"Timer\": 40, \"Gates\": " + std::string(gates) + "}]}", kFile);
}
}  // namespace

TEST(LevelFileGates, ReadsGatesWithTheirDefaultsAndARecordWithoutThemHasNone) {
    const auto without = LevelFile::parse(R"({"levels": [{"Level": 1}]})", kFile);
    ASSERT_EQ(without.levels.size(), 1u);
    EXPECT_TRUE(without.levels[0].Gates.empty());

    const auto r = parseRecord(
        R"([{"X": -2.5, "Z": 8}, {"X": 3, "Z": -4, "Width": 6, "Positive": false, "IterationCount": 5, "Max": 2}])");
    EXPECT_TRUE(r.ok());
    ASSERT_EQ(r.levels.size(), 1u);
    ASSERT_EQ(r.levels[0].Gates.size(), 2u);
    // Only X and Z were given here, so Width 4, Positive true, IterationCount 1 and Max 0 are the
    // defaults.
    const GateSettings& a = r.levels[0].Gates[0];
    EXPECT_EQ(a.X, -2.5f);
    EXPECT_EQ(a.Z, 8.0f);
    EXPECT_EQ(a.Width, 4.0f);
    EXPECT_TRUE(a.Positive);
    EXPECT_EQ(a.IterationCount, 1);
    EXPECT_EQ(a.Max, 0);
    const GateSettings& b = r.levels[0].Gates[1];
    EXPECT_EQ(b.Width, 6.0f);
    EXPECT_FALSE(b.Positive);
    EXPECT_EQ(b.IterationCount, 5);
    EXPECT_EQ(b.Max, 2);
}

// A bad gate costs only itself: the record keeps its other gates and still loads.
TEST(LevelFileGates, ABadGateGivesOneErrorAndTheRecordPlaysWithoutIt) {
    // Width excludes its lower end, so 0 fails while 30 would pass; IterationCount includes both
    // ends, so -1 and 21 are the nearest bad values.
    const struct {
        std::string_view gate;
        std::string_view field;
        std::string_view what;
    } cases[] = {
        {R"({"Z": 1})", "Gates[1].X", "required but missing; the gate is left out"},
        {R"({"X": "left", "Z": 1})", "Gates[1].X", R"(expected a number, got "left"; the gate is left out)"},
        {R"({"X": 0, "Z": 1, "Width": 0})", "Gates[1].Width",
         "must be above 0 and at most 30, got 0; the gate is left out"},
        {R"({"X": 0, "Z": 1, "Width": 31})", "Gates[1].Width",
         "must be above 0 and at most 30, got 31; the gate is left out"},
        {R"({"X": 0, "Z": 1, "IterationCount": 21})", "Gates[1].IterationCount",
         "must lie in [0, 20], got 21; the gate is left out"},
        {R"({"X": 0, "Z": 1, "IterationCount": -1})", "Gates[1].IterationCount",
         "must lie in [0, 20], got -1; the gate is left out"},
        {R"({"X": 0, "Z": 1, "Positive": 1})", "Gates[1].Positive",
         "expected true or false, got 1; the gate is left out"},
        {R"({"X": 0, "Z": 1, "Colour": 1})", "Gates[1].Colour", "unknown field; the gate is left out"},
        {R"(7)", "Gates[1]", "expected an object, got 7; the gate is left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gate);
        LogCapture log;
        // The good gate comes first, which gives the bad one index 1 and makes the expected fields
        // start with Gates[1].
        const auto r = parseRecord("[{\"X\": 1, \"Z\": 2}, " + std::string(c.gate) + "]");
        ASSERT_EQ(r.levels.size(), 1u);
        EXPECT_EQ(r.levels[0].Timer, 40);
        ASSERT_EQ(r.levels[0].Gates.size(), 1u);
        EXPECT_EQ(r.levels[0].Gates[0].X, 1.0f);
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0], "levels.json: record 0 (Level 3): field \"" + std::string(c.field) +
                                   "\": " + std::string(c.what));
        EXPECT_EQ(log.errors(), r.errors);
    }

    // With no array there are no single gates to name, so the error points at the field as a whole
    // and the record stays with an empty list.
    LogCapture log;
    const auto notAList = parseRecord(R"({"X": 1})");
    ASSERT_EQ(notAList.levels.size(), 1u);
    EXPECT_TRUE(notAList.levels[0].Gates.empty());
    ASSERT_EQ(notAList.errors.size(), 1u);
    EXPECT_EQ(
        notAList.errors[0],
        R"(levels.json: record 0 (Level 3): field "Gates": expected an array, got an object; the level plays without gates)");
}
