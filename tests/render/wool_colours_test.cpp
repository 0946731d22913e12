/*
 * Holds the game's wool, grass, pen floor and wolf colours to minimum perceived differences, under
 * normal vision and two simulated forms of colour blindness. For each fixture test, SetUp builds a
 * game session, copies its colours into plain swatches and lets the session go. The tests compare
 * those swatches, and colours derived from them or found in a small field, through difference().
 * The ColourVision test checks the maths that these limits rest on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/render/model_builder.h"
#include "app/render/scene_collector.h"
#include "app/session/game_session.h"
#include "platform/core/scene.h"
#include "platform/render/renderer.h"
#include "support/colour_vision.h"
#include "support/field_rig.h"
#include "support/session_options.h"
#include "support/temp_folder.h"

using namespace colour_vision;

namespace {
// Each limit below must hold under all three, so a colour change that looks fine to normal vision
// can still fail.
constexpr Vision kVisions[] = {Vision::Normal, Vision::Protanopia, Vision::Deuteranopia};
// CIEDE2000 differences players must be able to rely on.
constexpr double kBetweenWools = 20.0;
constexpr double kWoolOnGrass = 25.0;
constexpr double kWoolOnItsPenFloor = 20.0;
constexpr double kWolfFromWoolAndGrass = 20.0;

// A copy of a colour that stays valid after its source is destroyed; the name serves the failure
// messages.
struct Swatch {
    std::string name;
    ColorRGBA color;
};

// The wool of every registry colour and the grass the sheep stand on, as the shipped game
// builds them.
class WoolColoursTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Local to SetUp: the session and its scene are gone before the test body runs, so only
        // values may be kept, not pointers to materials.
        GameSession game(sessionOptions(HERDING_ASSET_DIR, folder.path()));
        for (const auto& c : game.field().config.colors)
            wools.push_back({c.name, ColorRGBA::fromBytes(c.bytes)});
        std::vector<MeshRenderer*> renderers;
        game.scene().findObjectsOfType(renderers);
        for (const MeshRenderer* r : renderers) {
            // Other meshes are passed over, and so is a ground without a material in slot 0, which
            // the next line would dereference.
            if (r->shape != "ground" || !r->material(0)) continue;
            const ColorRGBA g = r->material(0)->color;
            grasses.push_back({"field", g});
            // The ground look lightens every other mown stripe by 8%.
            grasses.push_back({"light stripe", ColorRGBA(g.r * 1.08f, g.g * 1.08f, g.b * 1.08f, 1)});
        }
        // This colour comes from the collector and not from a ground material, so the loop above
        // cannot find it. With one ground mesh it makes the third grass, the least that the wool
        // test accepts.
        grasses.push_back({"meadow", SceneCollector::meadowColor()});
    }

    TempFolder folder;
    std::vector<Swatch> wools;
    std::vector<Swatch> grasses;
};
}  // namespace

// Published pairs of Sharma, Wu and Dalal (2005) with their differences to four decimals,
// and the simulation matrices keeping greys grey.
TEST(ColourVision, MatchesPublishedDifferencesAndKeepsGreys) {
    struct Pair {
        Lab a, b;
        double expected;
    };
    // In the second pair one colour has no chroma, which takes deltaE2000 through the branches
    // where a hue is undefined.
    const Pair pairs[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, -1.0, 2.0}, {50.0, 0.0, 0.0}, 2.3669},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{50.0, 2.5, 0.0}, {50.0, 3.1736, 0.5854}, 1.0000},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const Pair& p : pairs) {
        // The tolerance is half a unit in the fourth decimal, the precision of the expected
        // values. The swapped call checks that the order of the colours does not matter.
        EXPECT_NEAR(deltaE2000(p.a, p.b), p.expected, 5e-5);
        EXPECT_NEAR(deltaE2000(p.b, p.a), p.expected, 5e-5);
    }
    for (const Vision v : kVisions) {
        const auto grey = seen(ColorRGBA(0.5f, 0.5f, 0.5f, 1), v);
        // Each row of the simulation matrices sums to about 1, so equal channels stay equal; a
        // mistyped coefficient would tint the grey.
        for (double channel : grey) EXPECT_NEAR(channel, 0.5, 2e-3) << nameOf(v);
    }
    // Red and green, far apart to most eyes, come close without long- or middle-wave cones.
    const ColorRGBA red(0.8f, 0.2f, 0.1f, 1), green(0.35f, 0.55f, 0.1f, 1);
    EXPECT_GT(difference(red, green, Vision::Normal), 2.0 * difference(red, green, Vision::Deuteranopia));
}

TEST_F(WoolColoursTest, WoolsAreToldApartAndFromTheGrassWithCommonColourBlindness) {
    // With empty lists the loops below would compare nothing and pass, so the sizes are checked
    // first.
    ASSERT_GE(wools.size(), 2u);
    ASSERT_GE(grasses.size(), 3u);
    for (const Vision v : kVisions) {
        for (size_t i = 0; i < wools.size(); ++i) {
            // Starting at i + 1 takes each pair once and keeps a wool from being compared with
            // itself, which would give 0 and fail.
            for (size_t j = i + 1; j < wools.size(); ++j)
                EXPECT_GE(difference(wools[i].color, wools[j].color, v), kBetweenWools)
                    << wools[i].name << " and " << wools[j].name << " under " << nameOf(v);
            for (const Swatch& grass : grasses)
                EXPECT_GE(difference(wools[i].color, grass.color, v), kWoolOnGrass)
                    << wools[i].name << " on the " << grass.name << " grass under " << nameOf(v);
        }
    }
}

TEST_F(WoolColoursTest, PenFloorKeepsItsColourYetShowsItsOwnSheep) {
    for (const Swatch& wool : wools) {
        // The floor is derived from the wool, so changing either the registry colour or the
        // derivation can break this test.
        const ColorRGBA floor = ModelBuilder::penFloorColor(wool.color);
        for (const Vision v : kVisions)
            EXPECT_GE(difference(wool.color, floor, v), kWoolOnItsPenFloor)
                << wool.name << " sheep on their pen's floor under " << nameOf(v);
        // Still the pen's colour: darker or lighter, the hue stays where it was.
        const Lab a = lab(seen(wool.color, Vision::Normal)), b = lab(seen(floor, Vision::Normal));
        // The hue angle of a nearly grey colour swings widely on tiny changes, so hues are
        // compared only when both colours have enough chroma.
        if (std::hypot(a.a, a.b) > 10.0 && std::hypot(b.a, b.b) > 5.0) {
            const double hueA = std::atan2(a.b, a.a), hueB = std::atan2(b.b, b.a);
            // The remainder wraps the difference into -pi..pi: angles of 3.1 and -3.1 give about
            // -0.08 instead of 6.2. The limit of 0.35 radians is about 20 degrees.
            EXPECT_LT(std::abs(std::remainder(hueA - hueB, 2.0 * 3.14159265358979)), 0.35) << wool.name;
        }
    }
}

// A wolf among the sheep must not pass for one of them, nor melt into the grass.
TEST_F(WoolColoursTest, WolvesStandOutFromEveryWoolAndTheGrass) {
    // One flock of three sheep and one of two agents of type Other, which are the wolves here. The
    // rig's constructor also starts the scene and runs a frame, so the agents can be looked up
    // straight away.
    FieldRig rig(R"({"levels": [{"Level": 1, "Timer": 30, "Finishes": ["TopCenter"],
                     "Flocks": [{"FlockPlacement": "CenterCenter", "MaxAgentCount": 3, "ColorIndex": 0},
                                {"FlockPlacement": "TopRight", "FlockAgentType": "Other", "MaxAgentCount": 2}]}]})");
    std::vector<FlockAgent*> agents;
    rig.scene.findObjectsOfType(agents);
    int wolves = 0;
    for (const FlockAgent* agent : agents) {
        // Agents without a colour mesh are skipped silently; the count after the loop catches a
        // wolf lost that way.
        if (agent->FlockAgentType != FlockAgentType::Other || !agent->ColorMesh) continue;
        const auto* body = agent->ColorMesh->getComponent<Renderer>();
        // Ends the test on a missing renderer or material, since both are dereferenced below.
        ASSERT_TRUE(body && body->material(0));
        ++wolves;
        for (const Vision v : kVisions) {
            for (const Swatch& wool : wools)
                EXPECT_GE(difference(body->material(0)->color, wool.color, v), kWolfFromWoolAndGrass)
                    << "a wolf and " << wool.name << " wool under " << nameOf(v);
            for (const Swatch& grass : grasses)
                EXPECT_GE(difference(body->material(0)->color, grass.color, v), kWolfFromWoolAndGrass)
                    << "a wolf on the " << grass.name << " grass under " << nameOf(v);
        }
    }
    // Exactly the two wolves of the level must have been measured; with none found, the loops
    // would have passed without a comparison.
    EXPECT_EQ(wolves, 2);
}
