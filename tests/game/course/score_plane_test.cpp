/*
 * Checks that a score plane, once started or instantiated, looks up its line number in a list,
 * takes the colour at the same position and writes its multiplier into its caption. The colour
 * must go on a material of the plane's own, because the shared one is used by others too. A table
 * covers found, repeated and absent lines, and a second test covers a plane cloned during play.
 */
#include "game/course/score_plane.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/renderer.h"
#include "platform/ui/text_label.h"

namespace {
const ColorRGBA kWhite(1, 1, 1, 1), kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1);

struct PlaneCase {
    const char* name;
    int lineNumber;
    int multiplier;
    std::vector<int> numbers;
    std::optional<ColorRGBA> color;  // none: the plane keeps its own and the fault is reported
    const char* label;
};

const PlaneCase kCases[] = {
    {"the second line takes the second colour", 2, 2, {1, 2, 3}, kGreen, "2x"},
    {"the first match wins when a line is listed twice", 3, 5, {3, 1, 3}, kRed, "5x"},
    {"an unlisted line keeps its colour", 7, 3, {1, 2, 3}, std::nullopt, "3x"},
    {"no lines at all", 2, 2, {}, std::nullopt, "2x"},
};
}  // namespace

TEST(ScorePlane, TakesTheColourOfItsLineOnItsOwnMaterialAndShowsItsMultiplier) {
    for (const PlaneCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Material shared{"shared", kWhite};
        SceneNode& node = scene.createNode("Plane 4");
        auto& renderer = node.addComponent<MeshRenderer>();
        renderer.setSharedMaterial(&shared);
        auto& label = scene.createNode("Caption", &node).addComponent<TextLabel>();
        // A second label under the plane, so the caption has to land in the first one and not
        // merely in the last one found.
        scene.createNode("Second", &node).addComponent<TextLabel>();
        auto& plane = node.addComponent<ScorePlane>();
        plane.LineNumber = c.lineNumber;
        plane.Multiplier = c.multiplier;
        plane.SetLines({kRed, kGreen, kBlue}, c.numbers);

        // Must exist before the start, since that is when the line is looked up and the error is
        // logged.
        LogCapture log;
        scene.start();
        EXPECT_EQ(label.text(), c.label);
        EXPECT_TRUE(approxEqual(shared.color, kWhite)) << "the shared material is not tinted";
        if (c.color) {
            EXPECT_TRUE(renderer.isInstanced(0));
            EXPECT_TRUE(approxEqual(renderer.material(0)->color, *c.color));
            EXPECT_TRUE(log.errors().empty());
        } else {
            // The same pointer means that no copy of the material was made when there was no
            // colour to apply.
            EXPECT_EQ(renderer.material(0), &shared);
            ASSERT_EQ(log.errors().size(), 1u);
            // The message has to give the node's name and the line number, so that the plane can
            // be found in a level.
            EXPECT_NE(log.errors()[0].find("Plane 4"), std::string::npos) << log.errors()[0];
            EXPECT_NE(log.errors()[0].find("line number " + std::to_string(c.lineNumber)), std::string::npos);
        }
    }
}

TEST(ScorePlane, APlaneMadeFromATemplateDuringPlayBringsItsLines) {
    Scene scene;
    Material shared{"shared", kWhite};
    // Started before the template exists, so instantiating alone has to colour the clone.
    scene.start();
    SceneNode& templ = scene.createTemplate("ScorePlane");
    templ.addComponent<MeshRenderer>().setSharedMaterial(&shared);
    scene.createNode("Caption", &templ).addComponent<TextLabel>();
    auto& authored = templ.addComponent<ScorePlane>();
    authored.LineNumber = 3;
    authored.Multiplier = 4;
    // Set on the template only; the clone must receive the lists along with the two numbers.
    authored.SetLines({kRed, kGreen, kBlue}, {1, 2, 3});

    SceneNode& made = scene.instantiate(templ);
    EXPECT_TRUE(approxEqual(made.getComponent<Renderer>()->material(0)->color, kBlue));
    EXPECT_EQ(made.child(0)->getComponent<TextLabel>()->text(), "4x");
    EXPECT_TRUE(approxEqual(templ.getComponent<Renderer>()->material(0)->color, kWhite));
}
