/*
 * Checks the countdown pulse twice: first the beat curve alone, as a static function of the time
 * left, then its effect on the scale and colour of the timer text in a running level. The second
 * test plays a 12-second level through to GameOver and expects the text back at its resting look.
 */
#include "game/level/hud/timer_pulse.h"

#include <gtest/gtest.h>

#include "game/level/hud/level_timer.h"
#include "game/states/game_in_progress_state.h"
#include "platform/ui/text_label.h"
#include "support/field_rig.h"

TEST(TimerPulse, BeatsOnlyInTheLastTenSecondsAndHardestJustAfterEachSecond) {
    struct Case {
        float timeLeft, beat;
    };
    // In the last ten seconds the beat is the square of the time left's fraction: 9.99 gives 0.99
    // * 0.99 = 0.9801 and 9.5 gives 0.25. 10.5 has the same fraction as 9.5 but comes too early,
    // so it gives 0.
    const Case cases[] = {
        {60.0f, 0.0f},    {10.5f, 0.0f}, {10.0f, 0.0f}, {9.99f, 0.9801f}, {9.5f, 0.25f},
        {9.01f, 0.0001f}, {0.5f, 0.25f}, {0.0f, 0.0f},  {-0.1f, 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(TimerPulse::Beat(c.timeLeft), c.beat, 1e-3f) << c.timeLeft;
}

TEST(TimerPulse, TheTimerTextGrowsAndReddensInTheLastSecondsAndRestsAfterPlay) {
    FieldRig rig(R"({"levels": [{"Level": 1, "Timer": 12, "Finishes": ["TopLeft"],
        "Flocks": [{"FlockPlacement": "CenterLeft", "MaxAgentCount": 2, "ColorIndex": 0, "Static": true}]}]})");
    const auto* timer = rig.field.play->node().getComponent<LevelTimer>();
    auto* text = rig.scene.findNode("Timer")->getComponent<TextLabel>();
    const ColorBytes rest = text->faceColor();
    rig.startPlay();
    rig.frame();

    // From 12 s this point comes after about 2.05 s, when the fraction is still near 0.95 and the
    // beat near 0.9.
    ASSERT_TRUE(rig.runUntil([&] { return timer->TimeLeft() < 9.95f; }, 3));
    EXPECT_GT(text->node().localScale().x, 1.25f) << "a second has just passed";
    EXPECT_GT(text->faceColorRGBA().r, 0.9f);
    EXPECT_LT(text->faceColorRGBA().g, 0.4f) << "red";
    ASSERT_TRUE(rig.runUntil([&] { return timer->TimeLeft() < 9.1f; }, 1));
    EXPECT_LT(text->node().localScale().x, 1.01f) << "settled before the next second";
    EXPECT_LT(text->faceColorRGBA().g, 0.6f) << "still reddish";

    ASSERT_TRUE(rig.runUntil([&] { return rig.inState("GameOver"); }, 11));
    rig.frame();
    EXPECT_FLOAT_EQ(text->node().localScale().x, 1.0f);
    EXPECT_EQ(text->faceColor(), rest) << "the panel left play at rest";
}
