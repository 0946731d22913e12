/*
 * Pins the starting state of the level records and the positions that three placement functions
 * give for a default FieldGeometry. The placement tests walk tables of raw integers cast to the
 * enum, so one table covers named values, their entries in the name arrays and numbers outside the
 * enum. A row with an empty name marks such an outside number: its position is checked, but no
 * name is looked up.
 */
#include <climits>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "game/level/records/finish_settings.h"
#include "game/level/records/level_data.h"

namespace {

// Either both hold a value or neither does. On a mismatch the ASSERT leaves only this helper, so
// the dereference below is reached only when actual holds a value too, while the calling loop
// still goes on to its next row.
void expectPosition(const std::optional<Vec3>& actual, const std::optional<Vec3>& expected) {
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (expected) {
        EXPECT_TRUE(approxEqual(*actual, *expected)) << actual->x << ", " << actual->y << ", " << actual->z;
    }
}

}  // namespace

TEST(LevelRecords, NewRecordsStartEmptyWithTheDogAtTheBottom) {
    const LevelData level;
    EXPECT_EQ(level.Level, 0);
    EXPECT_EQ(level.Timer, 0);
    EXPECT_FALSE(level.HideLeftLine || level.HideBottomLine || level.HideTopLine || level.HideRightLine);
    EXPECT_FALSE(level.AddLeftBridge || level.AddBottomBridge || level.AddTopBridge || level.AddRightBridge);
    EXPECT_EQ(level.PlayerPlacement, PlayerPlacement::Bottom);
    EXPECT_TRUE(level.Finishes.empty());
    EXPECT_TRUE(level.Flocks.empty());

    const FlockSettings flock;
    EXPECT_EQ(flock.FlockPlacement, FlockPlacement::TopLeft);
    EXPECT_EQ(flock.FlockAgentType, FlockAgentType::Sheep);
    EXPECT_EQ(flock.MeshFilter, nullptr);
    EXPECT_TRUE(flock.MeshFile.empty());
    EXPECT_EQ(flock.MeshScale, 0.0f);
    EXPECT_EQ(flock.MeshTreshold, 0.0f);
    EXPECT_EQ(flock.MaxAgentCount, 0);
    EXPECT_EQ(flock.Noise, 0.0f);
    EXPECT_EQ(flock.ColorIndex, 0);
    EXPECT_FALSE(flock.Static);

    const FinishSettings finish;
    EXPECT_EQ(finish.FinishPlacement, FinishPlacement::LeftBottom);
    EXPECT_EQ(finish.RequiredAgent, 0);
}

// Numbers outside the three placements fall back to the bottom spot: 7, -1 and INT_MAX all give
// (0, 0, -22), the same as value 2. The finish and flock functions give no value for such input
// instead.
TEST(PlayerPlacement, StartsTopCentreOrElseAtTheBottom) {
    const struct {
        int value;
        std::string_view name;
        Vec3 position;
    } cases[] = {
        {0, "Top", {0, 0, 22}}, {1, "Center", {0, 0, 0}}, {2, "Bottom", {0, 0, -22}},
        {7, "", {0, 0, -22}},   {-1, "", {0, 0, -22}},    {INT_MAX, "", {0, 0, -22}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        expectPosition(playerStartPosition(static_cast<PlayerPlacement>(c.value), FieldGeometry{}),
                       c.position);
        // at() throws for an index outside the array, so the rows for outside numbers must skip
        // the lookup.
        if (!c.name.empty()) {
            EXPECT_EQ(kPlayerPlacementNames.at(c.value), c.name);
        }
    }
}

// Values 3 to 5 yield a position, at z 24 with x -12, 0 and 12. The side placements yield nothing,
// just like 9 and -1, so an empty result does not mean that the value was invalid.
TEST(FinishPlacement, OnlyTheTopRowMovesAPen) {
    const struct {
        int value;
        std::string_view name;
        std::optional<Vec3> position;
    } cases[] = {
        {0, "LeftBottom", std::nullopt},  {1, "LeftCenter", std::nullopt},
        {2, "LeftTop", std::nullopt},     {3, "TopLeft", Vec3(-12, 0, 24)},
        {4, "TopCenter", Vec3(0, 0, 24)}, {5, "TopRight", Vec3(12, 0, 24)},
        {6, "RightTop", std::nullopt},    {7, "RightCenter", std::nullopt},
        {8, "RightBottom", std::nullopt}, {9, "", std::nullopt},
        {-1, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        expectPosition(finishPlacementPosition(static_cast<FinishPlacement>(c.value), FieldGeometry{}),
                       c.position);
        if (!c.name.empty()) {
            EXPECT_EQ(kFinishPlacementNames.at(c.value), c.name);
        }
    }
}

// The value is row * 3 + column, with x -13, 0, 13 across and z 18, 0, -16 down. Value 5 is row 1,
// column 2, hence (13, 0, 0). Value 7 leaves the grid: its z is -5, not the -16 of its neighbours.
TEST(FlockPlacement, NineSpotsWithBottomCenterAtMinusFive) {
    const struct {
        int value;
        std::string_view name;
        std::optional<Vec3> position;
    } cases[] = {
        {0, "TopLeft", Vec3(-13, 0, 18)},
        {1, "TopCenter", Vec3(0, 0, 18)},
        {2, "TopRight", Vec3(13, 0, 18)},
        {3, "CenterLeft", Vec3(-13, 0, 0)},
        {4, "CenterCenter", Vec3(0, 0, 0)},
        {5, "CenterRight", Vec3(13, 0, 0)},
        {6, "BottomLeft", Vec3(-13, 0, -16)},
        {7, "BottomCenter", Vec3(0, 0, -5)},
        {8, "BottomRight", Vec3(13, 0, -16)},
        {9, "", std::nullopt},
        {-1, "", std::nullopt},
        {INT_MIN, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        expectPosition(flockPlacementPosition(static_cast<FlockPlacement>(c.value), FieldGeometry{}),
                       c.position);
        if (!c.name.empty()) {
            EXPECT_EQ(kFlockPlacementNames.at(c.value), c.name);
        }
    }
}

// The enum value is the index into the name array, so reordering one without the other breaks
// this.
TEST(FlockAgentType, NamesFollowValues) {
    EXPECT_EQ(kFlockAgentTypeNames.at(static_cast<int>(FlockAgentType::Sheep)), "Sheep");
    EXPECT_EQ(kFlockAgentTypeNames.at(static_cast<int>(FlockAgentType::Other)), "Other");
}
