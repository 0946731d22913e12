#include "game/level/hud/pause_panel.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/managers/sound_manager.h"
#include "game/level/flow/finish.h"
#include "game/level/flow/progress.h"
#include "game/level/hud/level_timer.h"
#include "game/player/player.h"
#include "game/states/game_in_progress_state.h"
#include "platform/animation/tween_service.h"
#include "platform/audio/audio_channel.h"
#include "platform/input/haptics_service.h"
#include "platform/input/recording_haptics.h"
#include "platform/storage/preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "support/field_rig.h"

using VelmoEngine::Scripts::Managers::SoundManager;

namespace {
// Sheep that roam, a wolf that roams, one pen.
const char* const kRoaming = R"({"levels": [{"Level": 1, "Timer": 60, "Finishes": ["TopLeft"],
    "Flocks": [{"FlockPlacement": "CenterLeft", "MaxAgentCount": 6, "ColorIndex": 0},
               {"FlockPlacement": "TopRight", "FlockAgentType": "Other", "MaxAgentCount": 1}]}]})";

class PausePanelTest : public ::testing::Test {
protected:
    PausePanelTest() {
        rig.scene.service<HapticsService>().attach(haptics);
        rig.startPlay();
        rig.run(2);
        EXPECT_TRUE(rig.inState("GameInProgress"));
    }
    ~PausePanelTest() override { rig.scene.service<HapticsService>().detach(); }

    PausePanel& pause() { return *rig.field.pausePanel; }
    Button& control(const char* name) { return *rig.scene.findNode(name)->getComponent<Button>(); }
    LevelTimer& timer() { return *rig.field.play->node().getComponent<LevelTimer>(); }
    std::vector<Vec3> positions() {
        std::vector<Vec3> out;
        for (int f = 0; f < 2; ++f)
            for (FlockAgent* a : rig.agents(f)) out.push_back(a->node().worldPosition());
        out.push_back(rig.field.player->node().worldPosition());
        return out;
    }
    const std::string& caption(const std::string& name) {
        return rig.scene.findNode(name + "Text")->getComponent<TextLabel>()->text();
    }
    PreferenceStore& prefs() { return rig.scene.service<Preferences>().store(); }
    SoundManager& sound() { return *rig.field.soundManager; }
    void deliverOne() {
        Finish& pen = *rig.field.pens[0];
        const int before = pen.CurrentAgent;
        rig.agents(0).front()->node().setWorldPosition(pen.ProgressZone()->node().worldPosition());
        ASSERT_TRUE(rig.runUntil([&] { return pen.CurrentAgent > before; }, 0.5));
    }

    // Must stay above rig, so that the scene is destroyed before the haptics it was given.
    RecordingHaptics haptics;
    FieldRig rig{kRoaming};
};
}  // namespace

TEST_F(PausePanelTest, WhileOpenGameTimeStandsStillAndResumeGoesOn) {
    ASSERT_TRUE(rig.field.pauseButton->click());
    ASSERT_TRUE(pause().IsOpen());
    // Read after the click and with no frame between, so a pause that took hold one frame late
    // would show as a difference.
    const double time = rig.now();
    const float left = timer().TimeLeft();
    const std::vector<Vec3> before = positions();
    // Something tweening (a pen count popping) stops too.
    SceneNode& count = rig.field.pens[0]->DeliveryText->node();
    // Started while the panel is open: the tween has to be accepted, wait at scale 1, and run once
    // the game resumes.
    rig.scene.service<TweenService>().scaleLocal(count, 3.0f, 1.0f);
    for (int i = 0; i < 120; ++i) rig.frame();
    // Exact equality, since the clock must stop and not merely slow down.
    EXPECT_EQ(rig.now(), time);
    EXPECT_EQ(timer().TimeLeft(), left);
    const std::vector<Vec3> after = positions();
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(approxEqual(before[i], after[i])) << i;
    EXPECT_FLOAT_EQ(count.localScale().x, 1.0f);
    EXPECT_TRUE(rig.inState("GameInProgress"));

    ASSERT_TRUE(control("PauseResume").click());
    EXPECT_FALSE(pause().IsOpen());
    rig.run(0.5);
    EXPECT_GT(rig.now(), time);
    EXPECT_LT(timer().TimeLeft(), left);
    // The waiting tween was held, not dropped: half a second after resuming, the count has begun
    // to grow.
    EXPECT_GT(count.localScale().x, 1.0f);
}

TEST_F(PausePanelTest, TheSwitchesStoreThePreferencesAndMuteTheirChannels) {
    ASSERT_TRUE(rig.field.pauseButton->click());
    const std::string music = SoundManager::PpkMusic, effects = SoundManager::PpkSound;
    EXPECT_EQ(caption("PauseMusic"), "MUSIC: ON");

    ASSERT_TRUE(control("PauseMusic").click());
    EXPECT_EQ(prefs().getInt(music, -1), 0);
    EXPECT_TRUE(sound().BgmSource->mute());
    EXPECT_TRUE(rig.scene.findNode("PauseMusicOff")->activeSelf());
    EXPECT_EQ(caption("PauseMusic"), "MUSIC: OFF");
    EXPECT_EQ(caption("PauseSound"), "SOUND: ON");
    ASSERT_TRUE(control("PauseSound").click());
    EXPECT_EQ(prefs().getInt(effects, -1), 0);
    EXPECT_TRUE(sound().SfxSource->mute());
    EXPECT_TRUE(sound().SpecialSfxSource->mute());
    ASSERT_TRUE(control("PauseVibration").click());
    EXPECT_EQ(prefs().getInt(PausePanel::PpkHaptics, -1), 0);
    EXPECT_TRUE(rig.scene.findNode("PauseVibrationOff")->activeSelf());
    EXPECT_EQ(caption("PauseVibration"), "VIBRATION: OFF");

    ASSERT_TRUE(control("PauseResume").click());
    deliverOne();
    EXPECT_TRUE(haptics.pulses.empty()) << "vibration is off";

    ASSERT_TRUE(rig.field.pauseButton->click());
    for (const char* name : {"PauseMusic", "PauseSound", "PauseVibration"})
        ASSERT_TRUE(control(name).click());
    EXPECT_EQ(prefs().getInt(music, -1), 1);
    EXPECT_EQ(prefs().getInt(effects, -1), 1);
    EXPECT_EQ(prefs().getInt(PausePanel::PpkHaptics, -1), 1);
    EXPECT_FALSE(sound().BgmSource->mute());
    EXPECT_FALSE(sound().SfxSource->mute());
    for (const char* name : {"PauseMusicOff", "PauseSoundOff", "PauseVibrationOff"})
        EXPECT_FALSE(rig.scene.findNode(name)->activeSelf()) << name;
    EXPECT_EQ(caption("PauseSound"), "SOUND: ON");
    ASSERT_TRUE(control("PauseResume").click());
    deliverOne();
    EXPECT_EQ(haptics.pulses, std::vector<int>{HapticsService::kTapMilliseconds});
}

TEST_F(PausePanelTest, ComingBackFromTheBackgroundFindsThePanelAndTheGameWaiting) {
    // Away and straight back with no frame between, so it is the app's pause itself that opens the
    // panel.
    rig.scene.appPause(true);
    rig.scene.appPause(false);
    ASSERT_TRUE(pause().IsOpen());
    const double time = rig.now();
    for (int i = 0; i < 60; ++i) rig.frame();
    EXPECT_EQ(rig.now(), time) << "nothing runs until the player resumes";
    ASSERT_TRUE(control("PauseResume").click());
    rig.frame();
    EXPECT_GT(rig.now(), time);
}

TEST(PausePanel, TheBackgroundOutsidePlayOpensNothingAndAStoredSwitchIsApplied) {
    // The callback writes the preference during the rig's set-up, so the scene starts with
    // vibration already stored as off and no switch pressed.
    FieldRig rig(kRoaming, [](FieldRig& r) {
        r.scene.service<Preferences>().store().setInt(PausePanel::PpkHaptics, 0);
    });
    ASSERT_TRUE(rig.inState("Loadout"));
    rig.scene.appPause(true);
    rig.scene.appPause(false);
    EXPECT_FALSE(rig.field.pausePanel->IsOpen());
    EXPECT_FALSE(rig.scene.service<HapticsService>().enabled()) << "the stored switch holds from the start";
    // A single frame moves the clock, so going to the background in the loadout left no pause
    // behind.
    rig.frame();
    EXPECT_GT(rig.now(), 0.0);
}
