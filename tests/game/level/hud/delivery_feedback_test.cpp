/*
 * Checks what a player sees and feels when a sheep is delivered: the bar steps, the pen's count
 * pops, a burst plays and the device taps. The fixture attaches recording haptics, starts play,
 * and then puts sheep on the pen's progress zone and runs frames until the pen's count rises. The
 * tests read the outcome from the bar, the burst node and the recorded pulses.
 */
#include "game/level/hud/delivery_feedback.h"

#include <gtest/gtest.h>

#include <string>

#include "game/level/flow/finish.h"
#include "game/level/flow/progress.h"
#include "game/level/hud/progress_bar.h"
#include "platform/input/haptics_service.h"
#include "platform/input/recording_haptics.h"
#include "platform/render/particle_effect.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"
#include "support/field_rig.h"

namespace {
// One pen at the top left and three standing sheep of its colour.
const char* const kOnePen = R"({"levels": [{"Level": 1, "Timer": 60, "Finishes": ["TopLeft"],
    "Flocks": [{"FlockPlacement": "CenterLeft", "MaxAgentCount": 3, "ColorIndex": 0, "Static": true}]}]})";

class DeliveryFeedbackTest : public ::testing::Test {
protected:
    DeliveryFeedbackTest() {
        rig.scene.service<HapticsService>().attach(haptics);
        rig.startPlay();
        rig.frame();
    }
    ~DeliveryFeedbackTest() override { rig.scene.service<HapticsService>().detach(); }

    Finish& pen() { return *rig.field.pens[0]; }
    ProgressBar& bar() { return *rig.levels().ProgressBar; }
    SceneNode& count() { return pen().DeliveryText->node(); }
    SceneNode& burst() {
        SceneNode* n = pen().ProgressZone()->node().findChild("DeliveryBurst");
        EXPECT_NE(n, nullptr);
        return *n;
    }
    // Waits for the pen's count to pass its value from before the move, so it can be called for
    // several sheep in turn. A failed ASSERT leaves just this helper, and the calling test goes
    // on.
    void deliver(FlockAgent& agent) {
        const int before = pen().CurrentAgent;
        agent.node().setWorldPosition(pen().ProgressZone()->node().worldPosition());
        ASSERT_TRUE(rig.runUntil([&] { return pen().CurrentAgent > before; }, 0.5)) << agent.node().name();
    }

    // Declared before rig, so it is built first and destroyed last: the scene does not outlive the
    // haptics attached to it.
    RecordingHaptics haptics;
    FieldRig rig{kOnePen};
};
}  // namespace

TEST_F(DeliveryFeedbackTest, EachDeliveryStepsTheBarPopsTheCountBurstsAndTaps) {
    ASSERT_TRUE(rig.inState("GameInProgress"));
    ASSERT_EQ(bar().TotolSheepCount, 3.0f);
    const auto sheep = rig.agents(0);
    ASSERT_EQ(sheep.size(), 3u);

    deliver(*sheep[0]);
    EXPECT_EQ(bar().CurrentCount, 1.0f);
    EXPECT_EQ(haptics.pulses, std::vector<int>{HapticsService::kTapMilliseconds});
    ASSERT_TRUE(burst().activeSelf());
    const auto* effect = burst().getComponent<ParticleEffect>();
    EXPECT_TRUE(approxEqual(effect->startColor, pen().FlockAgentColor)) << "the burst takes the pen's colour";
    EXPECT_EQ(effect->look, "burst");
    const double burstStart = effect->playFrom;

    // Sampled at four fifths of the rise, before the count turns back.
    rig.run(DeliveryFeedback::kPopUp * 0.8);
    EXPECT_GT(count().localScale().y, 1.2f) << "the count grows";
    // A full rise and fall on top of the 0.8 of a rise already spent, so the pop is over with time
    // to spare.
    rig.run(DeliveryFeedback::kPopUp + DeliveryFeedback::kPopDown);
    EXPECT_FLOAT_EQ(count().localScale().y, 1.0f) << "and settles back";
    const auto* fill = bar().node().findChild("Fill")->getComponent<UiImage>();
    EXPECT_NEAR(fill->fillAmount(), 1.0f / 3, 1e-6) << "the bar shows a third";

    // A second delivery while the first burst still plays starts it again.
    deliver(*sheep[1]);
    EXPECT_EQ(bar().CurrentCount, 2.0f);
    // A later start time shows that the same effect was started again and did not just play on.
    EXPECT_GT(effect->playFrom, burstStart);
    EXPECT_EQ(haptics.pulses.size(), 2u);
    rig.run(DeliveryFeedback::kBurstSeconds + 0.05);
    EXPECT_FALSE(burst().activeSelf()) << "the burst hides when it has played";
}

TEST_F(DeliveryFeedbackTest, TheBarFillsAsTheLevelIsWonAndTheWinVibratesLonger) {
    // The third sheep brings the bar to its total of 3, so the level is already won when the loop
    // ends.
    for (FlockAgent* a : rig.agents(0)) deliver(*a);
    EXPECT_TRUE(rig.inState("Win"));
    EXPECT_EQ(bar().CurrentCount, 3.0f);
    // The last delivery's tap would cut the win's long pulse short: it is left out.
    const std::vector<int> expected = {HapticsService::kTapMilliseconds, HapticsService::kTapMilliseconds,
                                       HapticsService::kLongMilliseconds};
    EXPECT_EQ(haptics.pulses, expected);
    EXPECT_TRUE(burst().activeSelf()) << "the last burst plays over the win";
    rig.run(DeliveryFeedback::kBurstSeconds + 0.05);
    EXPECT_FALSE(burst().activeSelf());
}

TEST_F(DeliveryFeedbackTest, ASheepThePenDoesNotCountGivesNoFeedback) {
    // With one sheep required, the first delivery both fills the pen and wins the level.
    pen().MinRequiredAgent = 1;
    const auto sheep = rig.agents(0);
    deliver(*sheep[0]);
    ASSERT_TRUE(rig.inState("Win"));
    const float counted = bar().CurrentCount;
    const size_t pulses = haptics.pulses.size();
    // Handed over directly, without the zone or a frame, so a change in the bar or the pulses
    // could come from this call alone.
    rig.levels().AddSheepToFinish(sheep[1]);
    EXPECT_EQ(bar().CurrentCount, counted) << "a full pen counts no more";
    EXPECT_EQ(haptics.pulses.size(), pulses);
}
