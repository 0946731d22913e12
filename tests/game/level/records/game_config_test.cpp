/*
 * Holds the game's tuning loader to three things: the JSON schema states the same types and limits
 * as GameConfig::numberRanges(), a bad number yields one error and leaves the default in place,
 * and the shipped file loads without errors. The first test reads the schema directly, the others
 * go through GameConfig::parse and GameConfig::load.
 */
#include "game/level/records/game_config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"

using Json = nlohmann::json;

namespace {
// With exceptions off, malformed text, or the empty text of a file that did not open, comes back
// as a discarded value, which the caller must test before reading keys.
Json readJson(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Json::parse(std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()},
                       nullptr, false);
}
}  // namespace

// What tuners read and what the game accepts must not drift apart.
TEST(GameConfigSchema, GivesEveryNumberTheLoadersRange) {
    const Json schema = readJson(HERDING_ASSET_DIR "/config/game.schema.json");
    ASSERT_FALSE(schema.is_discarded());
    const Json& properties = schema.at("properties");
    for (const GameConfig::NumberRange& range : GameConfig::numberRanges()) {
        SCOPED_TRACE(range.key);
        ASSERT_TRUE(properties.contains(range.key));
        const Json& p = properties.at(range.key);
        EXPECT_EQ(p.at("type"), range.integer ? "integer" : "number");
        // Both sides are narrowed to float first, so a limit written in decimal in the schema
        // still matches one held at float precision.
        EXPECT_EQ(static_cast<float>(p.at("minimum").get<double>()), static_cast<float>(range.min));
        EXPECT_EQ(static_cast<float>(p.at("maximum").get<double>()), static_cast<float>(range.max));
    }
    // The loop finds ranges absent from the schema; this count also finds schema properties that
    // have no range.
    EXPECT_EQ(properties.size(), GameConfig::numberRanges().size() + 1) << "the numbers and the colours";
}

TEST(GameConfig, ANumberOutsideItsRangeIsReportedAndKeepsItsDefault) {
    const GameConfig defaults;
    // 1e39 is valid JSON but above the largest float, about 3.4e38; 2.5 is a number but not the
    // integer its field needs.
    const struct {
        const char* text;
        const char* key;
    } cases[] = {
        {R"({"dogSpeed": 1e39})", "dogSpeed"},
        {R"({"dogSpeed": 0})", "dogSpeed"},
        {R"({"fieldTop": 200.5})", "fieldTop"},
        {R"({"levelTime": "long"})", "levelTime"},
        {R"({"initialObjectCount": 1001})", "initialObjectCount"},
        {R"({"initialObjectCount": 2.5})", "initialObjectCount"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        const GameConfig::Result result = GameConfig::parse(c.text, "game.json");
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_NE(result.errors[0].find(std::string("game.json: field \"") + c.key + "\""), std::string::npos)
            << result.errors[0];
        EXPECT_EQ(log.errors(), result.errors);
        EXPECT_EQ(result.config.dogSpeed, defaults.dogSpeed);
        EXPECT_EQ(result.config.fieldTop, defaults.fieldTop);
        EXPECT_EQ(result.config.levelTime, defaults.levelTime);
        EXPECT_EQ(result.config.initialObjectCount, defaults.initialObjectCount);
    }
}

TEST(GameConfig, TheShippedTuningLoadsClean) {
    LogCapture log;
    const GameConfig::Result result = GameConfig::load(HERDING_ASSET_DIR "/config/game.json");
    EXPECT_EQ(result.errors, std::vector<std::string>{});
    EXPECT_EQ(result.config.colors.size(), 4u);
}
