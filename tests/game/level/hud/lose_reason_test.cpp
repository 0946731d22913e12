/*
 * Checks that the panel shown after a loss gives the right cause: the time ran out, or a wolf
 * caught a sheep. The tests start a two-second level, bring about a cause, wait for the GameOver
 * state and read the Reason label. The first test then retries on the same rig and loses on time,
 * so a cause kept from the last loss would show.
 */
#include "game/level/hud/lose_reason.h"

#include <gtest/gtest.h>

#include <string>

#include "game/states/game_over_state.h"
#include "platform/input/haptics_service.h"
#include "platform/input/recording_haptics.h"
#include "platform/ui/text_label.h"
#include "support/field_rig.h"

namespace {
// A 2-second level: sheep in the middle and a standing wolf at the top left.
const char* const kWolfLevel = R"({"levels": [{"Level": 1, "Timer": 2, "Finishes": ["TopCenter"],
    "Flocks": [{"FlockPlacement": "CenterCenter", "MaxAgentCount": 3, "ColorIndex": 0, "Static": true},
               {"FlockPlacement": "TopLeft", "FlockAgentType": "Other", "MaxAgentCount": 1, "Static": true}]}]})";

// Gives "(hidden)" for a label that is not showing, so the right text on a closed panel still
// fails the comparison.
std::string reasonShown(FieldRig& rig) {
    const auto* text = rig.scene.findNode("Reason")->getComponent<TextLabel>();
    return text->node().activeInHierarchy() ? text->text() : "(hidden)";
}

// Agents are listed by flock in the order of the record: 0 is the sheep, 1 the wolf. This just
// moves the wolf onto a sheep; the catch comes when frames run.
void wolfCatchesASheep(FieldRig& rig) {
    FlockAgent* wolf = rig.agents(1).front();
    wolf->node().setWorldPosition(rig.agents(0).front()->node().worldPosition());
}
}  // namespace

TEST(LoseReason, ThePanelSaysWhetherTheTimeRanOutOrAWolfCaughtASheep) {
    struct Case {
        const char* name;
        void (*cause)(FieldRig&);
        std::string expected;
    };
    const Case cases[] = {
        {"time", [](FieldRig&) {}, LoseReason::kTimeUp},
        {"wolf", wolfCatchesASheep, LoseReason::kWolf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHaptics haptics;
        FieldRig rig(kWolfLevel);
        rig.scene.service<HapticsService>().attach(haptics);
        rig.startPlay();
        rig.frame();
        c.cause(rig);
        ASSERT_TRUE(rig.runUntil([&] { return rig.inState("GameOver"); }, 3));
        EXPECT_EQ(reasonShown(rig), c.expected);
        EXPECT_EQ(haptics.pulses, std::vector<int>{HapticsService::kLongMilliseconds}) << "the loss vibrates";

        // The retry's loss tells its own cause, whatever the last one was.
        rig.field.lose->Restart();
        rig.frame();
        rig.startPlay();
        rig.frame();
        // Nobody moves the wolf this time and both flocks stand still, so the two seconds run out
        // well within the wait of three.
        ASSERT_TRUE(rig.runUntil([&] { return rig.inState("GameOver"); }, 3));
        EXPECT_EQ(reasonShown(rig), LoseReason::kTimeUp);
        rig.scene.service<HapticsService>().detach();
    }
}

TEST(LoseReason, AWolfCatchJustBeforeTheTimeRunsOutIsTheReason) {
    FieldRig rig(kWolfLevel);
    rig.startPlay();
    rig.frame();
    // Leaves about half a second on the timer. The level would be lost within the next second
    // either way, so the text has to tell which cause came first.
    rig.run(1.5);
    wolfCatchesASheep(rig);
    ASSERT_TRUE(rig.runUntil([&] { return rig.inState("GameOver"); }, 1));
    ASSERT_TRUE(rig.field.gameManager->IsOver);
    EXPECT_EQ(reasonShown(rig), LoseReason::kWolf);
}
