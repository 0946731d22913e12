/*
 * Compares the JSON schema of the level file with the field lists, ranges and name arrays that the
 * loader exposes, then loads the shipped levels through that loader. Both sides are reduced to
 * sets of strings, so order does not matter, and a name present on only one side fails the test.
 * The schema is read afresh in each test that needs it and must be checked for a failed parse
 * before its members are used.
 */
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/level/records/level_file.h"
#include "platform/core/log.h"

namespace {

using Json = nlohmann::json;
using Names = std::set<std::string>;

// A file that cannot be opened gives an empty string here, not an error; the parse in readSchema
// then turns that into a discarded value.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Json readSchema() {
    // The last argument turns parse exceptions off, so a missing or malformed file yields a
    // discarded value. Callers assert on is_discarded() first, because at() on such a value
    // throws.
    return Json::parse(readFile(HERDING_ASSET_DIR "/levels/levels.schema.json"), nullptr, false);
}

Names keysOf(const Json& object) {
    Names names;
    for (const auto& member : object.items()) names.insert(member.key());
    return names;
}

// With requiredOnly false the required fields are included as well, so the result is the full key
// set and not just the optional part.
Names namesOf(const std::vector<LevelFile::FieldInfo>& fields, bool requiredOnly) {
    Names names;
    for (const auto& field : fields)
        if (field.required || !requiredOnly) names.insert(std::string(field.name));
    return names;
}

template <std::size_t N>
Names namesOf(const std::array<std::string_view, N>& values) {
    return Names(values.begin(), values.end());
}

Names stringsOf(const Json& array) {
    Names names;
    // get throws on an element that is not a string, so a stray number in a list fails the test
    // instead of being skipped.
    for (const auto& value : array) names.insert(value.get<std::string>());
    return names;
}

}  // namespace

TEST(LevelsSchema, IsJsonOfTheDraftItDeclares) {
    const Json schema = readSchema();
    ASSERT_FALSE(schema.is_discarded());
    EXPECT_EQ(schema.value("$schema", ""), "https://json-schema.org/draft/2020-12/schema");
}

// The schema is what level authors read and what editors validate against; the loader is what the
// game accepts. Comparing the two keeps them from drifting apart.
TEST(LevelsSchema, NamesExactlyTheKeysAndValuesTheLoaderAccepts) {
    const Json schema = readSchema();
    ASSERT_FALSE(schema.is_discarded());
    // A reference into schema, as are the Json members of the table below, so schema must stay
    // alive and unchanged while they are in use.
    const Json& defs = schema.at("$defs");

    const struct {
        std::string_view what;
        const Json& object;
        std::vector<LevelFile::FieldInfo> fields;
    } objects[] = {
        {"top level", schema, LevelFile::topLevelFields()},
        {"level", defs.at("level"), LevelFile::levelFields()},
        {"flock", defs.at("flock"), LevelFile::flockFields()},
        {"gate", defs.at("gate"), LevelFile::gateFields()},
    };
    for (const auto& o : objects) {
        SCOPED_TRACE(o.what);
        EXPECT_EQ(keysOf(o.object.at("properties")), namesOf(o.fields, false));
        EXPECT_EQ(stringsOf(o.object.at("required")), namesOf(o.fields, true));
        // Forbidding other keys completes the match: without it the schema would let through a
        // misspelt optional key.
        EXPECT_EQ(o.object.at("additionalProperties"), false);
    }

    const struct {
        std::string_view def;
        Names names;
    } enums[] = {
        {"playerPlacement", namesOf(kPlayerPlacementNames)},
        {"finishPlacement", namesOf(kFinishPlacementNames)},
        {"flockPlacement", namesOf(kFlockPlacementNames)},
        {"flockAgentType", namesOf(kFlockAgentTypeNames)},
    };
    for (const auto& e : enums) {
        SCOPED_TRACE(e.def);
        // The list of names is expected in the first branch of anyOf; putting another branch in
        // front of it breaks this lookup.
        EXPECT_EQ(stringsOf(defs.at(std::string(e.def)).at("anyOf").at(0).at("enum")), e.names);
    }
}

// Every number a level author writes has its range in the schema, and it is the loader's range.
TEST(LevelsSchema, GivesEachNumberTheRangeTheLoaderChecks) {
    const Json schema = readSchema();
    ASSERT_FALSE(schema.is_discarded());
    const Json& defs = schema.at("$defs");
    const struct {
        std::string_view what;
        const Json& properties;
        std::vector<LevelFile::FieldInfo> fields;
    } objects[] = {
        {"level", defs.at("level").at("properties"), LevelFile::levelFields()},
        {"flock", defs.at("flock").at("properties"), LevelFile::flockFields()},
    };
    // Counts the numbers that were really compared. Without it the test would pass with nothing
    // checked if no property had a numeric type.
    int ranged = 0;
    for (const auto& o : objects) {
        for (const auto& field : o.fields) {
            SCOPED_TRACE(std::string(o.what) + "." + std::string(field.name));
            // at() throws when the loader knows a field that the schema lacks, which also ends the
            // test as a failure.
            const Json& property = o.properties.at(std::string(field.name));
            // A property that states no type gives an empty string and is handled as not a number,
            // so the loader must have no range for it.
            const std::string type = property.value("type", "");
            if (type != "integer" && type != "number") {
                EXPECT_FALSE(field.range) << "the schema does not say it is a number";
                continue;
            }
            ASSERT_TRUE(field.range) << "a number without a range in the loader";
            EXPECT_EQ(property.at("minimum").get<double>(), field.range->first);
            EXPECT_EQ(property.at("maximum").get<double>(), field.range->second);
            ++ranged;
        }
    }
    EXPECT_GT(ranged, 0);
    EXPECT_EQ(schema.at("properties").at("levels").at("minItems"), 1);
}

TEST(LevelsFile, ShippedLevelsLoadWithoutErrors) {
    // The capture has to exist before the load to see its messages.
    LogCapture log;
    const auto result = LevelFile::load(HERDING_ASSET_DIR "/levels/levels.json");
    // Comparing with an empty vector instead of calling empty() makes a failure print the error
    // texts.
    EXPECT_EQ(result.errors, std::vector<std::string>{});
    EXPECT_FALSE(result.levels.empty());
    EXPECT_EQ(log.count(LogLevel::Warning) + log.count(LogLevel::Error), 0);
}
