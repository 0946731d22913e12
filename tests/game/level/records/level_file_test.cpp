/*
 * Pins down how LevelFile turns a levels file into LevelData records and what it reports when
 * something is wrong. Texts are built in memory and passed to LevelFile::parse, except in one test
 * that reads real paths through LevelFile::load. Failure has three sizes: a broken file is
 * rejected whole, a bad field usually drops its record while the others load, and a bad IsPeople
 * flag costs only itself. Error lines are mostly compared word for word, and a LogCapture made
 * before the call shows that the same lines reach the log.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "game/level/records/level_file.h"
#include "platform/core/log.h"

namespace {

constexpr std::string_view kFile = "levels.json";

// Takes one or more records separated by commas; their positions, counted from 0, are the record
// numbers in the messages.
std::string levelsOf(std::string_view records) {
    return "{\"levels\": [" + std::string(records) + "]}";
}

}  // namespace

TEST(LevelFile, ReadsNamesAndIntegersAlike) {
    // The flags alternate between true and false, and each Hide flag is the opposite of the Add
    // flag for the same side, so mixing up the two groups, or two neighbours within a group, fails
    // a check below.
    const std::string byName = levelsOf(R"({
        "Level": 4, "Timer": 75,
        "HideLeftLine": true, "HideBottomLine": false, "HideTopLine": true, "HideRightLine": false,
        "AddLeftBridge": false, "AddBottomBridge": true, "AddTopBridge": false, "AddRightBridge": true,
        "PlayerPlacement": "Center",
        "Finishes": ["TopLeft", "RightCenter"],
        "Flocks": [
            {"FlockPlacement": "BottomCenter", "FlockAgentType": "Other", "MeshFilter": "meshes/heart.gltf",
             "MeshScale": 1.5, "MeshTreshold": 0.25, "MaxAgentCount": 12, "Noise": 0.4, "ColorIndex": 2,
             "Static": true}
        ]})");
    // The same record with every enumeration as its integer and whole numbers written as floats.
    const std::string byInteger = levelsOf(R"({
        "Level": 4.0, "Timer": 75,
        "HideLeftLine": true, "HideBottomLine": false, "HideTopLine": true, "HideRightLine": false,
        "AddLeftBridge": false, "AddBottomBridge": true, "AddTopBridge": false, "AddRightBridge": true,
        "PlayerPlacement": 1,
        "Finishes": [3, 7],
        "Flocks": [
            {"FlockPlacement": 7, "FlockAgentType": 1, "MeshFilter": "meshes/heart.gltf",
             "MeshScale": 1.5, "MeshTreshold": 0.25, "MaxAgentCount": 12.0, "Noise": 0.4, "ColorIndex": 2,
             "Static": true}
        ]})");

    // One set of checks serves both texts, which ties numbers to names: PlayerPlacement 1 is
    // Center, finishes 3 and 7 are TopLeft and RightCenter, flock placement 7 is BottomCenter and
    // agent type 1 is Other. Level 4.0 and MaxAgentCount 12.0 count as integers because they have
    // no fraction.
    for (const std::string& text : {byName, byInteger}) {
        const LevelFile::Result result = LevelFile::parse(text, kFile);
        ASSERT_TRUE(result.ok()) << result.errors.front();
        ASSERT_EQ(result.levels.size(), 1u);
        const LevelData& level = result.levels[0];
        EXPECT_EQ(level.Level, 4);
        EXPECT_EQ(level.Timer, 75);
        EXPECT_TRUE(level.HideLeftLine);
        EXPECT_FALSE(level.HideBottomLine);
        EXPECT_TRUE(level.HideTopLine);
        EXPECT_FALSE(level.HideRightLine);
        EXPECT_FALSE(level.AddLeftBridge);
        EXPECT_TRUE(level.AddBottomBridge);
        EXPECT_FALSE(level.AddTopBridge);
        EXPECT_TRUE(level.AddRightBridge);
        EXPECT_EQ(level.PlayerPlacement, PlayerPlacement::Center);
        EXPECT_EQ(level.Finishes, (std::vector{FinishPlacement::TopLeft, FinishPlacement::RightCenter}));
        ASSERT_EQ(level.Flocks.size(), 1u);
        const FlockSettings& flock = level.Flocks[0];
        EXPECT_EQ(flock.FlockPlacement, FlockPlacement::BottomCenter);
        EXPECT_EQ(flock.FlockAgentType, FlockAgentType::Other);
        EXPECT_EQ(flock.MeshFile, "meshes/heart.gltf");
        // The JSON key MeshFilter fills MeshFile; the pointer that shares the key's name is still
        // null after parsing.
        EXPECT_EQ(flock.MeshFilter, nullptr);
        EXPECT_FLOAT_EQ(flock.MeshScale, 1.5f);
        EXPECT_FLOAT_EQ(flock.MeshTreshold, 0.25f);
        EXPECT_EQ(flock.MaxAgentCount, 12);
        EXPECT_FLOAT_EQ(flock.Noise, 0.4f);
        EXPECT_EQ(flock.ColorIndex, 2);
        EXPECT_TRUE(flock.Static);
    }
}

TEST(LevelFile, LeftOutKeysTakeTheRecordDefaults) {
    // FlockPlacement is given in both flocks because it is the required key. The $schema key is
    // accepted beside levels at the top, and a null MeshFilter reads the same as a missing one.
    const auto result = LevelFile::parse(
        R"({"$schema": "levels.schema.json", "levels": [
            {"Level": 3},
            {"Level": 5, "Flocks": [{"FlockPlacement": "TopRight"}, {"FlockPlacement": 0, "MeshFilter": null}]}
        ]})",
        kFile);
    ASSERT_TRUE(result.ok()) << result.errors.front();
    ASSERT_EQ(result.levels.size(), 2u);

    const LevelData& bare = result.levels[0];
    EXPECT_EQ(bare.Level, 3);
    EXPECT_EQ(bare.Timer, 0);
    EXPECT_FALSE(bare.HideLeftLine || bare.HideBottomLine || bare.HideTopLine || bare.HideRightLine);
    EXPECT_FALSE(bare.AddLeftBridge || bare.AddBottomBridge || bare.AddTopBridge || bare.AddRightBridge);
    // Bottom is not the first name of the enumeration, so this default has to be set explicitly
    // rather than come from zeroed memory.
    EXPECT_EQ(bare.PlayerPlacement, PlayerPlacement::Bottom);
    EXPECT_TRUE(bare.Finishes.empty());
    EXPECT_TRUE(bare.Flocks.empty());

    ASSERT_EQ(result.levels[1].Flocks.size(), 2u);
    for (const FlockSettings& flock : result.levels[1].Flocks) {
        EXPECT_EQ(flock.FlockAgentType, FlockAgentType::Sheep);
        EXPECT_TRUE(flock.MeshFile.empty());
        EXPECT_EQ(flock.MeshScale, 0.0f);
        EXPECT_EQ(flock.MeshTreshold, 0.0f);
        EXPECT_EQ(flock.MaxAgentCount, 0);
        EXPECT_EQ(flock.Noise, 0.0f);
        EXPECT_EQ(flock.ColorIndex, 0);
        EXPECT_FALSE(flock.Static);
    }
    EXPECT_EQ(result.levels[1].Flocks[0].FlockPlacement, FlockPlacement::TopRight);
    EXPECT_EQ(result.levels[1].Flocks[1].FlockPlacement, FlockPlacement::TopLeft);
}

// The game gives these values a meaning (bottom row, pen or flock left in place, sheep), so the
// loader must hand them over unchanged rather than refuse or clamp them.
TEST(LevelFile, KeepsEnumerationIntegersOutsideTheNamedValues) {
    // Whole numbers that fit in 32 bits pass for enumerations, named or not; -2147483648 is the
    // lowest of them. Names, by contrast, must match the known list.
    const auto result = LevelFile::parse(levelsOf(R"({"Level": 1, "PlayerPlacement": 7, "Finishes": [9, -1],
        "Flocks": [{"FlockPlacement": 9, "FlockAgentType": 5}, {"FlockPlacement": -2147483648}]})"),
                                         kFile);
    ASSERT_TRUE(result.ok()) << result.errors.front();
    const LevelData& level = result.levels.at(0);
    EXPECT_EQ(static_cast<int>(level.PlayerPlacement), 7);
    EXPECT_TRUE(approxEqual(playerStartPosition(level.PlayerPlacement, FieldGeometry{}), Vec3(0, 0, -22)));
    EXPECT_EQ(level.Finishes,
              (std::vector{static_cast<FinishPlacement>(9), static_cast<FinishPlacement>(-1)}));
    EXPECT_EQ(static_cast<int>(level.Flocks.at(0).FlockPlacement), 9);
    // An unnamed flock placement yields an empty optional, so a caller must test it before reading
    // a position.
    EXPECT_FALSE(flockPlacementPosition(level.Flocks.at(0).FlockPlacement, FieldGeometry{}).has_value());
    EXPECT_EQ(static_cast<int>(level.Flocks.at(0).FlockAgentType), 5);
    EXPECT_EQ(static_cast<int>(level.Flocks.at(1).FlockPlacement), INT32_MIN);
}

TEST(LevelFile, EachBadFieldGivesOneErrorNamingFileRecordAndField) {
    // Several bounds are probed one step outside: 3601 and -1 for Timer, 201 for MaxAgentCount,
    // 256 for ColorIndex. The type's own limits come before these ranges, so 2147483648 reports a
    // 32-bit overflow, not [0, 3600], and 1e39 reports a float overflow, while
    // 3.4028234663852886e38, the largest float, still fits and fails on [0, 10]. The three flocks
    // of 200, 150 and 51 are each within 200 but add up to 401, one above the level's total.
    const struct {
        std::string_view fields;  // appended to "Level": 4 in record 0
        // Path of the field inside the record; array elements carry an index from 0, as in
        // Flocks[1].MaxAgentCount for the second flock. The rule on the total of all flocks names
        // the list itself.
        std::string_view field;
        // Text after the path. Strings are shown quoted and objects by kind; numbers appear as the
        // JSON library prints them, so 1e10 becomes 10000000000.0 and 1e39 becomes 1e+39. A
        // spelling hint follows for timer, which differs from Timer only in case, but not for
        // Timmer.
        std::string_view what;
    } cases[] = {
        {R"("Timer": "abc")", "Timer", R"(expected an integer, got "abc")"},
        {R"("Timer": 2.5)", "Timer", "expected an integer, got 2.5"},
        {R"("Timer": null)", "Timer", "expected an integer, got null"},
        {R"("Timer": 2147483648)", "Timer", "out of range for a 32-bit integer, got 2147483648"},
        {R"("Timer": -2147483649)", "Timer", "out of range for a 32-bit integer, got -2147483649"},
        {R"("Timer": 1e10)", "Timer", "out of range for a 32-bit integer, got 10000000000.0"},
        {R"("HideLeftLine": 1)", "HideLeftLine", "expected true or false, got 1"},
        {R"("AddTopBridge": "true")", "AddTopBridge", R"(expected true or false, got "true")"},
        {R"("PlayerPlacement": "Middle")", "PlayerPlacement",
         R"(unknown PlayerPlacement "Middle"; expected one of Top, Center, Bottom or an integer)"},
        {R"("PlayerPlacement": true)", "PlayerPlacement",
         "expected a PlayerPlacement name or an integer, got true"},
        {R"("PlayerPlacement": 1.5)", "PlayerPlacement",
         "expected a PlayerPlacement name or an integer, got 1.5"},
        {R"("PlayerPlacement": 4294967296)", "PlayerPlacement",
         "out of range for a 32-bit integer, got 4294967296"},
        {R"("Finishes": "TopCenter")", "Finishes", R"(expected an array, got "TopCenter")"},
        {R"("Finishes": ["TopCenter", "TopCentre"])", "Finishes[1]",
         R"(unknown FinishPlacement "TopCentre"; expected one of LeftBottom, LeftCenter, LeftTop, TopLeft, )"
         R"(TopCenter, TopRight, RightTop, RightCenter, RightBottom or an integer)"},
        {R"("Flocks": {})", "Flocks", "expected an array, got an object"},
        {R"("Flocks": [3])", "Flocks[0]", "expected an object, got 3"},
        {R"("Flocks": [{"MaxAgentCount": 3}])", "Flocks[0].FlockPlacement", "required but missing"},
        {R"("Flocks": [{"FlockPlacement": "Centre"}])", "Flocks[0].FlockPlacement",
         R"(unknown FlockPlacement "Centre"; expected one of TopLeft, TopCenter, TopRight, CenterLeft, )"
         R"(CenterCenter, CenterRight, BottomLeft, BottomCenter, BottomRight or an integer)"},
        {R"("Flocks": [{"FlockPlacement": 0, "FlockAgentType": "Wolf"}])", "Flocks[0].FlockAgentType",
         R"(unknown FlockAgentType "Wolf"; expected one of Sheep, Other or an integer)"},
        {R"("Flocks": [{"FlockPlacement": 0}, {"FlockPlacement": 1, "MaxAgentCount": -1}])",
         "Flocks[1].MaxAgentCount", "must lie in [0, 200], got -1"},
        {R"("Flocks": [{"FlockPlacement": 0, "MaxAgentCount": 7.5}])", "Flocks[0].MaxAgentCount",
         "expected an integer, got 7.5"},
        {R"("Flocks": [{"FlockPlacement": 0, "MeshScale": -0.5}])", "Flocks[0].MeshScale",
         "must lie in [0, 10], got -0.5"},
        {R"("Flocks": [{"FlockPlacement": 0, "MeshScale": "big"}])", "Flocks[0].MeshScale",
         R"(expected a number, got "big")"},
        {R"("Flocks": [{"FlockPlacement": 0, "MeshScale": 1e39}])", "Flocks[0].MeshScale",
         "out of range for a float, got 1e+39"},
        {R"("Flocks": [{"FlockPlacement": 0, "MeshTreshold": -1}])", "Flocks[0].MeshTreshold",
         "must lie in [0, 10], got -1"},
        {R"("Flocks": [{"FlockPlacement": 0, "Noise": -0.1}])", "Flocks[0].Noise",
         "must lie in [0, 10], got -0.1"},
        {R"("Flocks": [{"FlockPlacement": 0, "ColorIndex": -2}])", "Flocks[0].ColorIndex",
         "must lie in [0, 255], got -2"},
        // Each number's upper end: past it a level would stall, run out of memory or lose its poses.
        {R"("Timer": 3601)", "Timer", "must lie in [0, 3600], got 3601"},
        {R"("Timer": -1)", "Timer", "must lie in [0, 3600], got -1"},
        {R"("Flocks": [{"FlockPlacement": 0, "MaxAgentCount": 1000000000}])", "Flocks[0].MaxAgentCount",
         "must lie in [0, 200], got 1000000000"},
        {R"("Flocks": [{"FlockPlacement": 0, "MaxAgentCount": 201}])", "Flocks[0].MaxAgentCount",
         "must lie in [0, 200], got 201"},
        {R"("Flocks": [{"FlockPlacement": 0, "Noise": 3.4028234663852886e38}])", "Flocks[0].Noise",
         "must lie in [0, 10], got 3.4028234663852886e+38"},
        {R"("Flocks": [{"FlockPlacement": 0, "MeshScale": 10.5}])", "Flocks[0].MeshScale",
         "must lie in [0, 10], got 10.5"},
        {R"("Flocks": [{"FlockPlacement": 0, "MeshTreshold": 1e30}])", "Flocks[0].MeshTreshold",
         "must lie in [0, 10], got 1e+30"},
        {R"("Flocks": [{"FlockPlacement": 0, "ColorIndex": 256}])", "Flocks[0].ColorIndex",
         "must lie in [0, 255], got 256"},
        {R"("Flocks": [{"FlockPlacement": 0, "MaxAgentCount": 200}, {"FlockPlacement": 1, "MaxAgentCount": 150},
                       {"FlockPlacement": 2, "MaxAgentCount": 51}])",
         "Flocks", "the flocks ask for 401 agents, more than the 400 a level may hold"},
        {R"("Flocks": [{"FlockPlacement": 0, "Static": "yes"}])", "Flocks[0].Static",
         R"(expected true or false, got "yes")"},
        {R"("Flocks": [{"FlockPlacement": 0, "MeshFilter": 3}])", "Flocks[0].MeshFilter",
         "expected a mesh file name or null, got 3"},
        {R"("Flocks": [{"FlockPlacement": 0, "MeshFilter": ""}])", "Flocks[0].MeshFilter",
         "expected a mesh file name or null, got an empty string"},
        {R"("Flocks": [{"FlockPlacement": 0, "MeshFilter": "/tmp/heart.gltf"}])", "Flocks[0].MeshFilter",
         R"(expected a file name relative to assets/, got "/tmp/heart.gltf")"},
        {R"("Timmer": 60)", "Timmer", "unknown field"},
        {R"("timer": 60)", "timer", R"(unknown field; did you mean "Timer"?)"},
        {R"("Flocks": [{"FlockPlacement": 0, "Nosie": 1}])", "Flocks[0].Nosie", "unknown field"},
        {R"("Timer": 60, "Timer": 90, "Timer": 30)", "Timer", "given more than once"},
        {R"("Flocks": [{"FlockPlacement": 0, "Noise": 1, "Noise": 2}])", "Flocks[0].Noise",
         "given more than once"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        // Made before parse and anew for each case, so it holds the messages of this case alone.
        LogCapture log;
        // Level stays valid and comes first, so a failure can be laid to the added field and the
        // message can name Level 4.
        const auto result =
            LevelFile::parse(levelsOf("{\"Level\": 4, " + std::string(c.fields) + "}"), kFile);
        const std::string expected =
            "levels.json: record 0 (Level 4): field \"" + std::string(c.field) + "\": " + std::string(c.what);
        // An empty result is not a rejected file: the file was well formed and its one record was
        // dropped.
        EXPECT_FALSE(result.fileRejected);
        EXPECT_TRUE(result.levels.empty());
        // One error is expected even where several could apply: a Timer given three times is
        // reported once, and an unknown FlockPlacement name is not also called missing.
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors[0], expected);
        EXPECT_EQ(log.errors(), result.errors);
    }
}

TEST(LevelFile, ARecordWithoutAUsableLevelIsNamedByIndexOnly) {
    // The label needs a readable integer, not a valid one: 0, -3 and 10001 fail the range 1 to
    // 10000 yet still appear as Level 0, Level -3 and Level 10001. With the key missing, of the
    // wrong type, or in a record that is no object, just the index is left.
    const struct {
        std::string_view record;
        std::string_view error;
    } cases[] = {
        {R"({"Timer": 60})", R"(levels.json: record 0: field "Level": required but missing)"},
        {R"({"Level": "one"})", R"(levels.json: record 0: field "Level": expected an integer, got "one")"},
        {"5", "levels.json: record 0: expected an object, got 5"},
        {R"(["Level", 1])", "levels.json: record 0: expected an object, got an array"},
        {R"({"Level": 0})",
         R"(levels.json: record 0 (Level 0): field "Level": must lie in [1, 10000], got 0)"},
        {R"({"Level": -3})",
         R"(levels.json: record 0 (Level -3): field "Level": must lie in [1, 10000], got -3)"},
        {R"({"Level": 10001})",
         R"(levels.json: record 0 (Level 10001): field "Level": must lie in [1, 10000], got 10001)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        LogCapture log;
        const auto result = LevelFile::parse(levelsOf(c.record), kFile);
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors[0], c.error);
        EXPECT_TRUE(result.levels.empty());
    }
}

TEST(LevelFile, ReportsEveryProblemOfARecordInFieldOrder) {
    LogCapture log;
    // PlayerPlacement stands last in the text and Extra third, yet the errors follow the loader's
    // own field order: Timer, PlayerPlacement, Flocks, then the unknown key at the end. Reading
    // goes on after the first error, so all four appear from one call.
    const auto result = LevelFile::parse(
        levelsOf(R"({"Level": 6, "Timer": "soon", "Extra": 1, "Flocks": [{"FlockPlacement": 4, "Noise": -1}],
                     "PlayerPlacement": "Side"})"),
        kFile);
    const std::vector<std::string> expected = {
        R"(levels.json: record 0 (Level 6): field "Timer": expected an integer, got "soon")",
        R"(levels.json: record 0 (Level 6): field "PlayerPlacement": unknown PlayerPlacement "Side"; expected )"
        R"(one of Top, Center, Bottom or an integer)",
        R"(levels.json: record 0 (Level 6): field "Flocks[0].Noise": must lie in [0, 10], got -1)",
        R"(levels.json: record 0 (Level 6): field "Extra": unknown field)",
    };
    EXPECT_EQ(result.errors, expected);
    EXPECT_TRUE(result.levels.empty());
}

TEST(LevelFile, ABadRecordIsSkippedAndTheOthersLoad) {
    LogCapture log;
    // Traced by index: 0 is kept as Level 1, 1 fails on its Timer, 2 is kept as Level 3, 3 repeats
    // that level, 4 is kept as Level 2, and 5 repeats the level of 0. The first good record for a
    // level wins.
    const auto result = LevelFile::parse(levelsOf(R"({"Level": 1, "Timer": 60},
                                                     {"Level": 2, "Timer": "abc"},
                                                     {"Level": 3, "Timer": 45},
                                                     {"Level": 3, "Timer": 50},
                                                     {"Level": 2, "Timer": 30},
                                                     {"Level": 1, "Timer": 20})"),
                                         kFile);
    EXPECT_FALSE(result.fileRejected);
    // The bad record 1 does not take its number, so record 4 may; record 5 comes after record 0.
    ASSERT_EQ(result.levels.size(), 3u);
    // Positions in levels count kept records, so levels[1] is record 2 of the file and levels[2]
    // is record 4; messages use the file's numbering.
    EXPECT_EQ(result.levels[0].Level, 1);
    EXPECT_EQ(result.levels[1].Timer, 45);
    EXPECT_EQ(result.levels[2].Level, 2);
    EXPECT_EQ(result.levels[2].Timer, 30);
    const std::vector<std::string> expected = {
        R"(levels.json: record 1 (Level 2): field "Timer": expected an integer, got "abc")",
        R"(levels.json: record 3 (Level 3): field "Level": Level 3 is already record 2; a level has one record)",
        R"(levels.json: record 5 (Level 1): field "Level": Level 1 is already record 0; a level has one record)",
    };
    EXPECT_EQ(result.errors, expected);
    EXPECT_EQ(log.errors(), result.errors);
    // Skip notices reach the log without counting as errors; the equality above would fail if they
    // did.
    EXPECT_TRUE(log.contains("levels.json: record 1 (Level 2) skipped"));
    EXPECT_TRUE(log.contains("levels.json: record 3 (Level 3) skipped"));
}

TEST(LevelFile, AMalformedFileIsRejectedWholeWithOneError) {
    // The unclosed array fails at column 26, just past its 25 characters, where the parser meets
    // the end of the text. Text after the closing brace fails too, since the whole input must be
    // one document. The last case has a valid first list, but a second levels key rejects the file
    // rather than one of the two being picked.
    const struct {
        std::string_view text;
        std::string_view error;  // the start of the only error line
    } cases[] = {
        {R"({"levels": [{"Level": 1},)", "levels.json: not valid JSON: parse error at line 1, column 26"},
        {"", "levels.json: not valid JSON: parse error"},
        {R"({"levels": []} trailing)", "levels.json: not valid JSON: parse error"},
        {R"([{"Level": 1}])", R"(levels.json: expected an object with a "levels" array, got an array)"},
        {R"({"Levels": []})", R"(levels.json: unknown top-level key "Levels"; expected "levels")"},
        {R"({"$schema": "levels.schema.json"})", R"(levels.json: missing the "levels" array)"},
        {R"({"levels": {"Level": 1}})", R"(levels.json: "levels": expected an array, got an object)"},
        {R"({"levels": []})", R"(levels.json: "levels" is empty; a levels file holds at least one record)"},
        {R"({"levels": [{"Level": 1}], "levels": []})",
         R"(levels.json: top-level key "levels" given more than once)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        const auto result = LevelFile::parse(c.text, kFile);
        EXPECT_TRUE(result.fileRejected);
        // No record survives a rejected file, not even the valid Level 1 in the first case.
        EXPECT_TRUE(result.levels.empty());
        ASSERT_EQ(result.errors.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; it leaves open the detail the JSON parser adds after the position.
        EXPECT_EQ(result.errors[0].rfind(c.error, 0), 0u) << result.errors[0];
        EXPECT_EQ(log.errors(), result.errors);
    }
}

TEST(LevelFile, LoadsFromDiskAndReportsUnreadableFiles) {
    LogCapture log;
    const std::string dir = HERDING_TEST_DATA_DIR "/levels";
    // The bad record sits between two good ones, and the outcome is like that of parse: Levels 1
    // and 3 load and record 1 is named in the error, this time under the full path given to load.
    const auto good = LevelFile::load(dir + "/one_bad_record.json");
    ASSERT_EQ(good.levels.size(), 2u);
    EXPECT_EQ(good.levels[0].Level, 1);
    EXPECT_EQ(good.levels[1].Level, 3);
    ASSERT_EQ(good.errors.size(), 1u);
    EXPECT_EQ(good.errors[0],
              dir + R"(/one_bad_record.json: record 1 (Level 2): field "Flocks[0].ColorIndex": )"
                    R"(must lie in [0, 255], got -1)");

    // A file that cannot be opened counts as rejected, which sets it apart from a file whose
    // records were all bad.
    const auto missing = LevelFile::load(dir + "/no_such_file.json");
    EXPECT_TRUE(missing.fileRejected);
    EXPECT_EQ(missing.errors, std::vector<std::string>{dir + "/no_such_file.json: cannot be opened"});

    // A directory needs its own message because on Linux a file stream can open one and fail only
    // on reading.
    const auto directory = LevelFile::load(dir);
    EXPECT_TRUE(directory.fileRejected);
    EXPECT_EQ(directory.errors, std::vector<std::string>{dir + ": is a directory, not a levels file"});
}

TEST(LevelFile, APeopleFlagIsReadAndABadOneLeavesTheRecordPlayingSheep) {
    // Contrast with Static, where the same "yes" drops the whole record: a bad IsPeople falls back
    // to false, the sheep value, and the record stays.
    const struct {
        // The leading comma belongs to the text, since it is appended after ColorIndex inside the
        // second flock.
        std::string_view flag;  // empty: the key is left out
        bool isPeople;
        std::string_view error;  // empty: none
    } cases[] = {
        {"", false, ""},
        {R"(, "IsPeople": true)", true, ""},
        {R"(, "IsPeople": false)", false, ""},
        {R"(, "IsPeople": "yes")", false, R"(expected true or false, got "yes")"},
        {R"(, "IsPeople": 1)", false, "expected true or false, got 1"},
        {R"(, "IsPeople": null)", false, "expected true or false, got null"},
        {R"(, "IsPeople": [true])", false, "expected true or false, got an array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        LogCapture log;
        // The flag goes into flock 1 while flock 0 has none, so flock 0 shows that a flag stays
        // with its own flock.
        const auto result =
            LevelFile::parse(levelsOf(R"({"Level": 4, "Flocks": [{"FlockPlacement": 0, "MaxAgentCount": 6},
                                                {"FlockPlacement": 2, "MaxAgentCount": 5, "ColorIndex": 1)" +
                                      std::string(c.flag) + "}]}"),
                             kFile);
        ASSERT_EQ(result.levels.size(), 1u) << "the record plays";
        const auto& flocks = result.levels[0].Flocks;
        ASSERT_EQ(flocks.size(), 2u);
        EXPECT_FALSE(flocks[0].IsPeople);
        EXPECT_EQ(flocks[1].IsPeople, c.isPeople);
        // The flock's other fields keep their values, so the fallback touches IsPeople alone.
        EXPECT_EQ(flocks[1].MaxAgentCount, 5);
        EXPECT_EQ(flocks[1].ColorIndex, 1);
        if (c.error.empty()) {
            EXPECT_TRUE(result.errors.empty());
            continue;
        }
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors[0], "levels.json: record 0 (Level 4): field \"Flocks[1].IsPeople\": " +
                                        std::string(c.error) + "; the flock plays as sheep");
        EXPECT_EQ(log.errors(), result.errors);
    }
}
