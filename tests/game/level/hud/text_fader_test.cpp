/*
 * Steps a popup's TextFader through a scene at a fixed frame time and reads the result from the
 * alpha bytes of the TextLabel on the same node. The fixture builds the node inactive with an
 * invisible label, sets the wait and fade times, then starts the scene; its tests activate the
 * popup and count frames from there. A last test runs a fader on a node with no label.
 */
#include "game/level/hud/text_fader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "platform/core/scene.h"
#include "platform/ui/text_label.h"

namespace {
// A quarter second is exact in binary, so four frames add up to exactly 1 s and the fade alphas
// are predictable.
constexpr float kDt = 0.25f;

struct Alphas {
    uint8_t face, outline;
};

// A popup that waits 0.5 s and fades over 1 s, taken from a pool (inactive until then) after
// an earlier use left it invisible.
class TextFaderTest : public ::testing::Test {
protected:
    TextFaderTest() {
        popup.setActive(false);
        label = &popup.addComponent<TextLabel>();
        label->setFaceColor(ColorBytes{10, 20, 30, 0});
        label->setOutlineColor(ColorBytes{40, 50, 60, 0});
        fader = &popup.addComponent<TextFader>();
        fader->SetWaitingTime(0.5f);
        fader->SetAnimationTime(1.0f);
        scene.start();
        scene.frame(kDt);
    }

    Alphas alphas() const { return {label->faceColor().a, label->outlineColor().a}; }

    // Must stay above popup, whose initialiser creates the node in this scene; members initialise
    // in declaration order.
    Scene scene;
    SceneNode& popup = scene.createNode("MultiplierText");
    TextLabel* label = nullptr;
    TextFader* fader = nullptr;
};
}  // namespace

TEST_F(TextFaderTest, ShowsFullyThenFadesToNothingAfterTheWaitKeepingItsColours) {
    popup.setActive(true);
    fader->SetText("+5");
    EXPECT_EQ(label->text(), "+5");
    EXPECT_EQ(alphas().face, 255);
    EXPECT_EQ(alphas().outline, 255);

    scene.frame(kDt);
    EXPECT_EQ(alphas().face, 255) << "still waiting";

    // Every step is (1 - elapsed / 1 s) as a byte, ties to even: 191, 128, 64, 0.
    const std::set<int> steps = {191, 128, 64, 0};
    // Collects distinct alphas in order. The zero that repeats once the fade is over is stored
    // once, so the strictly falling check below still holds; 255 is not an allowed step, so the
    // fade must show in the first of these frames.
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        scene.frame(kDt);
        const Alphas a = alphas();
        EXPECT_EQ(a.face, a.outline);
        if (seen.empty() || seen.back() != a.face) seen.push_back(a.face);
    }
    ASSERT_FALSE(seen.empty());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(steps.count(seen[i])) << seen[i];
        if (i > 0) {
            EXPECT_LT(seen[i], seen[i - 1]);
        }
    }
    EXPECT_EQ(seen.back(), 0);
    EXPECT_EQ(label->faceColor(), (ColorBytes{10, 20, 30, 0}));
    EXPECT_EQ(label->outlineColor(), (ColorBytes{40, 50, 60, 0}));
    EXPECT_TRUE(popup.activeInHierarchy()) << "it stays until its pool takes it back";
}

TEST_F(TextFaderTest, EachActivationShowsItAgainAndFadesAnew) {
    popup.setActive(true);
    // Eight frames are 2 s, past the 0.5 s wait plus the 1 s fade.
    for (int i = 0; i < 8; ++i) scene.frame(kDt);
    ASSERT_EQ(alphas().face, 0);
    popup.setActive(false);
    popup.setActive(true);
    EXPECT_EQ(alphas().face, 255);
    for (int i = 0; i < 8; ++i) scene.frame(kDt);
    EXPECT_EQ(alphas().face, 0);
}

TEST(TextFaderAlone, WithoutALabelNothingHappens) {
    Scene scene;
    SceneNode& popup = scene.createNode("Bare");
    auto& fader = popup.addComponent<TextFader>();
    scene.start();
    fader.SetText("x");
    popup.setActive(false);
    popup.setActive(true);
    scene.frame(kDt);
    SUCCEED();
}
