/*
 * Checks the two hints of level 1: a hand that sweeps until the player first drags, and a line of
 * text that stays until the first delivery. The fixture gives levels 1 and 2 the same pen and
 * flock, so a difference between them comes from the level number. Its helpers start play, send a
 * drag through the scene's input, or put a sheep on the pen's zone.
 */
#include "game/level/hud/level_hints.h"

#include <gtest/gtest.h>

#include "framework/managers/data_manager.h"
#include "game/level/flow/finish.h"
#include "game/level/flow/progress.h"
#include "game/states/game_in_progress_state.h"
#include "game/states/game_over_state.h"
#include "game/states/win_state.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "support/field_rig.h"

namespace {
// Levels 1 and 2 alike: one pen, two standing sheep.
const char* const kTwoLevels = R"({"levels": [
    {"Level": 1, "Timer": 60, "Finishes": ["TopLeft"],
     "Flocks": [{"FlockPlacement": "CenterLeft", "MaxAgentCount": 2, "ColorIndex": 0, "Static": true}]},
    {"Level": 2, "Timer": 60, "Finishes": ["TopLeft"],
     "Flocks": [{"FlockPlacement": "CenterLeft", "MaxAgentCount": 2, "ColorIndex": 0, "Static": true}]}]})";

class LevelHintsTest : public ::testing::Test {
protected:
    LevelHints& hints() { return *rig.field.hints; }
    Finish& pen() { return *rig.field.pens[0]; }
    void play() {
        rig.startPlay();
        rig.frame();
        ASSERT_TRUE(rig.inState("GameInProgress"));
    }
    void deliver(FlockAgent& agent) {
        const int before = pen().CurrentAgent;
        agent.node().setWorldPosition(pen().ProgressZone()->node().worldPosition());
        ASSERT_TRUE(rig.runUntil([&] { return pen().CurrentAgent > before; }, 0.5));
    }
    // A finger goes down in the lower half and slides right, as a player starts to herd.
    void drag() {
        Input& input = rig.scene.service<Input>();
        // The press and the slide go in separate frames, so the game sees the finger down at 540
        // before it moves 160 to the right. The pointer is still down when this returns.
        input.pointerDown(Vec2(540, 480));
        rig.frame();
        input.pointerMove(Vec2(700, 480));
        rig.frame();
        rig.frame();
    }

    FieldRig rig{kTwoLevels};
};
}  // namespace

TEST_F(LevelHintsTest, TheHandSweepsUntilTheFirstDragAndTheLineStaysUntilTheFirstDelivery) {
    play();
    ASSERT_TRUE(hints().DragHintShown());
    ASSERT_TRUE(hints().PushHintShown());
    EXPECT_EQ(rig.scene.findNode("PushHint")->getComponent<TextLabel>()->text(), LevelHints::kPushHint);

    const SceneNode* hand = rig.scene.findNode("DragHint");
    ASSERT_NE(hand, nullptr);
    const Vec2 before = hand->getComponent<RectTransform>()->anchoredPosition();
    // Part of a sweep, because after a whole one the hand could be back near where it began.
    rig.run(LevelHints::kSweepSeconds * 0.3);
    EXPECT_GT(glm::length(hand->getComponent<RectTransform>()->anchoredPosition() - before), 50.0f)
        << "the hand moves";

    rig.run(3);
    EXPECT_TRUE(hints().DragHintShown()) << "waiting does not dismiss it";
    drag();
    EXPECT_FALSE(hints().DragHintShown());
    EXPECT_TRUE(hints().PushHintShown()) << "a drag is not a delivery";

    // One of the two sheep is enough: the line goes at the first delivery, not at the win.
    deliver(*rig.agents(0)[0]);
    rig.frame();
    EXPECT_FALSE(hints().PushHintShown());
}

TEST_F(LevelHintsTest, EveryPlayOfLevelOneShowsThemAndLevelTwoNever) {
    play();
    drag();
    ASSERT_FALSE(hints().DragHintShown());
    // Loses at once instead of waiting for the 60 seconds to run out; Restart then leads back to a
    // new start of level 1.
    rig.field.play->GameOver();
    rig.field.lose->Restart();
    rig.frame();
    play();
    EXPECT_TRUE(hints().DragHintShown()) << "a retry of level 1 teaches again";
    EXPECT_TRUE(hints().PushHintShown());

    // Both sheep must be in before the level is won and NextLevel can move on to level 2.
    for (FlockAgent* a : rig.agents(0)) deliver(*a);
    ASSERT_TRUE(rig.inState("Win"));
    rig.field.win->NextLevel();
    rig.frame();
    ASSERT_EQ(rig.field.dataManager->Level, 2);
    play();
    EXPECT_FALSE(hints().DragHintShown());
    EXPECT_FALSE(hints().PushHintShown());
}
