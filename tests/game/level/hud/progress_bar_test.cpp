/*
 * Checks the progress bar's total and count of sheep, and the fill and level text that go with
 * them. Levels are written as records; starting play from the loadout sets the total,
 * SetCurrentCount adds one sheep, and the fill follows on the next frame while play lasts. When
 * the count reaches the total, the level is won.
 */
#include "game/level/hud/progress_bar.h"

#include <gtest/gtest.h>

#include "game/flock/flock.h"
#include "game/states/game_over_state.h"
#include "game/states/loadout_state.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"
#include "support/records_rig.h"

namespace {
struct BarParts {
    ProgressBar& bar;
    UiImage& fill;
    TextLabel& level;
};

// Takes the first child with an image as the fill and the first with a label as the level text, so
// the order of the bar's children matters if more are added.
BarParts barOf(RecordsRig& rig) {
    ProgressBar& bar = *rig.levels().ProgressBar;
    UiImage* fill = nullptr;
    TextLabel* level = nullptr;
    for (SceneNode* child : bar.node().children()) {
        if (!fill) fill = child->getComponent<UiImage>();
        if (!level) level = child->getComponent<TextLabel>();
    }
    EXPECT_NE(fill, nullptr);
    EXPECT_NE(level, nullptr);
    return BarParts{bar, *fill, *level};
}
}  // namespace

TEST(ProgressBar, TheTotalCountsTheSheepOfTheLiveSheepFlocks) {
    RecordsRig rig;
    rig.levels().Levels = {levelRecord(1, {FinishPlacement::TopLeft, FinishPlacement::TopRight},
                                       {sheepFlock(4, 0), sheepFlock(3, 1), wolfFlock(2), sheepFlock(5, 1)})};
    rig.start();
    // Disabled after the flocks are made but before play starts, which is when the total is taken:
    // 4 + 3 = 7, without the two wolves and the five sheep of this flock.
    rig.field.flocks[3]->setEnabled(false);
    rig.field.loadout->StartGame();
    BarParts parts = barOf(rig);
    EXPECT_FLOAT_EQ(parts.bar.TotolSheepCount, 7.0f) << "wolves and a disabled flock do not count";
    EXPECT_FLOAT_EQ(parts.bar.CurrentCount, 0.0f);
    EXPECT_EQ(parts.level.text(), "1");
}

TEST(ProgressBar, OnLevelTwentyOneTheTotalIsTwoHundredWhateverTheFlocksHold) {
    RecordsRig rig;
    rig.save(21, 0);
    rig.levels().Levels.clear();
    // Records for levels 3 to 20 and none for 21. Whichever one serves level 21 holds five sheep,
    // so a total of 200 cannot come from the flocks.
    for (int r = 3; r <= 20; ++r)
        rig.levels().Levels.push_back(levelRecord(r, {FinishPlacement::TopCenter}, {sheepFlock(5, 0)}));
    rig.start();
    ASSERT_EQ(rig.field.flocks[0]->StartingAgentCount, 5);
    rig.field.loadout->StartGame();
    BarParts parts = barOf(rig);
    EXPECT_FLOAT_EQ(parts.bar.TotolSheepCount, 200.0f);
    EXPECT_EQ(parts.level.text(), "21");
}

TEST(ProgressBar, FillsWithTheCountInPlayAndEmptiesWhenPlayEnds) {
    RecordsRig rig;
    rig.levels().Levels = {levelRecord(1, {FinishPlacement::TopCenter}, {sheepFlock(4, 0)})};
    rig.start();
    rig.field.loadout->StartGame();
    BarParts parts = barOf(rig);
    // One sheep of four, so the fill becomes 0.25 once a frame has run.
    parts.bar.SetCurrentCount();
    rig.frames(1);
    EXPECT_FLOAT_EQ(parts.fill.fillAmount(), 0.25f);

    rig.game().SwitchState("GameOver");
    // Checked without a frame between: leaving play empties the bar at once.
    EXPECT_FLOAT_EQ(parts.fill.fillAmount(), 0.0f);
    parts.bar.SetCurrentCount();
    rig.frames(1);
    EXPECT_FLOAT_EQ(parts.fill.fillAmount(), 0.0f) << "the bar follows the count only in play";

    // A level with wolves alone has a total of 0. Counting one more must neither divide by that
    // total nor pass for a win, so the fill stays at 0 and play goes on.
    rig.levels().Levels[0] = levelRecord(1, {}, {wolfFlock(3)});
    rig.field.lose->Restart();
    rig.field.loadout->StartGame();
    ASSERT_FLOAT_EQ(parts.bar.TotolSheepCount, 0.0f);
    parts.bar.SetCurrentCount();
    rig.frames(1);
    EXPECT_FLOAT_EQ(parts.fill.fillAmount(), 0.0f) << "no sheep: no fill";
    EXPECT_TRUE(rig.inState("GameInProgress"));
}

TEST(ProgressBar, CountingTheLastSheepInPlayWinsTheLevel) {
    RecordsRig rig;
    rig.levels().Levels = {levelRecord(1, {FinishPlacement::TopCenter}, {sheepFlock(3, 0)})};
    rig.start();
    BarParts parts = barOf(rig);
    rig.field.loadout->StartGame();
    parts.bar.SetCurrentCount();
    parts.bar.SetCurrentCount();
    EXPECT_TRUE(rig.inState("GameInProgress"));
    parts.bar.SetCurrentCount();
    EXPECT_TRUE(rig.inState("Win"));
    // The bar was stepped by hand and no pen took a sheep, so the event reports a win with a score
    // of 0.
    EXPECT_EQ(rig.analytics().back(), AnalyticsEvent::finished(true, 0.0f, "1"))
        << "the score is what the pens counted, not the bar";
}
