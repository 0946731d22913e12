/*
 * Checks that the tuning text decides where pens, dog and flocks stand, and that unusable values
 * are refused. The first test builds a field through FieldRig and reads the positions back from
 * its nodes. The second needs only GameConfig::parse, whose result holds both the errors and the
 * geometry.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/level/flow/finish.h"
#include "game/level/records/game_config.h"
#include "game/player/player.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "support/field_rig.h"

namespace {
// Compares x and z only; the height is left out.
void expectAt(const SceneNode& node, float x, float z) {
    EXPECT_NEAR(node.worldPosition().x, x, 1e-4f) << node.name();
    EXPECT_NEAR(node.worldPosition().z, z, 1e-4f) << node.name();
}
}  // namespace

// Pens, the dog and the flocks stand where the tuning file says, not where the shipped file
// happens to put them.
TEST(FieldGeometry, TheTuningFilePlacesPensDogAndFlocks) {
    // No two keys share a value, so a position taken from the wrong key is noticed. Left
    // placements negate the column, so TopLeft is at (-10, 20), and centre placements have x 0.
    FieldRig rig(R"({"levels": [{"Level": 1, "Timer": 30, "PlayerPlacement": "Top",
                     "Finishes": ["TopLeft", "TopCenter"],
                     "Flocks": [{"FlockPlacement": "TopRight", "MaxAgentCount": 2, "ColorIndex": 0},
                                {"FlockPlacement": "BottomCenter", "MaxAgentCount": 2, "ColorIndex": 1}]}]})",
                 {},
                 R"({"penRowZ": 20, "penColumnX": 10, "penWidth": 6, "penDepth": 5,
                     "dogTopZ": 17, "flockColumnX": 11, "flockTopZ": 15, "flockBottomCenterZ": -7})");
    EXPECT_TRUE(rig.field.errors.empty());
    expectAt(rig.field.pens[0]->node(), -10, 20);
    expectAt(rig.field.pens[1]->node(), 0, 20);
    const auto* outer = rig.field.pens[0]->node().getComponent<BoxCollider>();
    // The width goes to x and the depth to z; the height of 2 is not set by the text above.
    EXPECT_EQ(outer->size, Vec3(6, 2, 5));
    expectAt(rig.field.player->node(), 0, 17);
    expectAt(rig.field.flocks[0]->node(), 11, 15);
    expectAt(rig.field.flocks[1]->node(), 0, -7);
}

// Each text has one unusable value: 31 lies above the fence at 30, -22 below the one at -20, 13
// outside a half width of 10, and "wide" is not a number.
TEST(FieldGeometry, ARowBeyondTheFenceIsReportedAndTheDefaultKept) {
    const struct {
        const char* json;
        const char* key;
    } cases[] = {
        {R"({"fieldTop": 30, "penRowZ": 31})", "penRowZ"},
        {R"({"fieldBottom": -20, "dogBottomZ": -22})", "dogBottomZ"},
        {R"({"fieldHalfWidth": 10, "flockColumnX": 13})", "flockColumnX"},
        {R"({"penWidth": "wide"})", "penWidth"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        LogCapture log;
        const GameConfig::Result result = GameConfig::parse(c.json, "game.json");
        // Exactly one error also means that the moved fence itself is accepted.
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_NE(result.errors[0].find("game.json"), std::string::npos);
        EXPECT_NE(result.errors[0].find(c.key), std::string::npos);
        const FieldGeometry defaults;
        // All four values are compared in every case, so a refused key must not disturb the others
        // either.
        EXPECT_EQ(result.config.geometry.penRowZ, defaults.penRowZ);
        EXPECT_EQ(result.config.geometry.dogBottomZ, defaults.dogBottomZ);
        EXPECT_EQ(result.config.geometry.flockColumnX, defaults.flockColumnX);
        EXPECT_EQ(result.config.geometry.penWidth, defaults.penWidth);
    }
}
