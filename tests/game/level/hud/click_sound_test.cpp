/*
 * Presses the buttons of a running level and checks that a press plays one click on the effects
 * channel. The press helper counts click one-shots before and after a frame and hands back the
 * newest event, so that a test can read its channel and mute flag. The order of presses matters,
 * since a control takes a press just while it is showing.
 */
#include "game/level/hud/click_sound.h"

#include <gtest/gtest.h>

#include "framework/managers/sound_manager.h"
#include "game/level/hud/pause_panel.h"
#include "game/states/game_over_state.h"
#include "platform/audio/audio_channel.h"
#include "platform/ui/button.h"
#include "support/field_rig.h"

TEST(ClickSound, EveryControlPressedClicksOnceOnTheEffectsChannel) {
    FieldRig rig(R"({"levels": [{"Level": 1, "Timer": 60, "Finishes": ["TopLeft"],
        "Flocks": [{"FlockPlacement": "CenterLeft", "MaxAgentCount": 2, "ColorIndex": 0, "Static": true}]}]})");
    ASSERT_EQ(rig.oneShots("click"), 0);
    auto press = [&](Button& b) {
        const int before = rig.oneShots("click");
        EXPECT_TRUE(b.click()) << b.node().name();
        rig.frame();
        EXPECT_EQ(rig.oneShots("click"), before + 1) << b.node().name();
        return rig.scene.service<AudioSystem>().nullDevice().eventsOf(AudioEventKind::PlayOneShot).back();
    };
    EXPECT_EQ(press(*rig.field.loadout->StartButton).channelName, "Effects");
    rig.frame();
    press(*rig.field.pauseButton);
    press(*rig.scene.findNode("PauseSound")->getComponent<Button>());
    EXPECT_TRUE(rig.field.soundManager->SfxSource->mute()) << "and the click goes quiet with the sound";
    // The effects are muted by now, yet the click is still recorded, with its muted flag set, so
    // the count in press goes up as before.
    EXPECT_TRUE(press(*rig.scene.findNode("PauseResume")->getComponent<Button>()).muted);

    // Game time stands still behind the pause panel; flicking its switches keeps clicking.
    press(*rig.field.pauseButton);
    // An even number of presses leaves the music switch where it began.
    for (int i = 0; i < 12; ++i) press(*rig.scene.findNode("PauseMusic")->getComponent<Button>());
    press(*rig.scene.findNode("PauseResume")->getComponent<Button>());

    // A control that is not showing takes no press and makes no sound.
    const int before = rig.oneShots("click");
    EXPECT_FALSE(rig.field.lose->RestartButton->click());
    rig.frame();
    EXPECT_EQ(rig.oneShots("click"), before);
}
