/*
 * Drives the menu between levels on a RecordsRig: saves, preferences or level records are
 * prepared, start() brings the menu up, and the tests then walk through StartGame and a win or a
 * loss back to the menu. They compare the captions with the level already built behind them, so a
 * right number over a wrong level is noticed too. Level records and saves go in before start(),
 * because the first menu already depends on them.
 */
#include "game/states/loadout_state.h"

#include <gtest/gtest.h>

#include <optional>

#include "game/level/flow/finish.h"
#include "game/player/player.h"
#include "game/player/player_animation_controller.h"
#include "game/states/game_in_progress_state.h"
#include "game/states/game_over_state.h"
#include "game/states/win_state.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_channel.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "support/records_rig.h"

namespace {
// Level 1 has one pen, level 2 two, so the menu's number and the level built can be told apart.
std::vector<LevelData> twoLevels() {
    return {levelRecord(1, {FinishPlacement::TopCenter}, {sheepFlock(3, 0)}),
            levelRecord(2, {FinishPlacement::TopLeft, FinishPlacement::TopRight},
                        {sheepFlock(3, 0), sheepFlock(4, 1)})};
}
}  // namespace

TEST(LoadoutState, ShowsTheSavedLevelReadyToStart) {
    struct Case {
        std::optional<int> savedLevel;
        const char* shown;
    };
    // A saved 5 is shown as it stands; with nothing saved the player begins at level 1.
    const Case cases[] = {{5, "LEVEL 5"}, {std::nullopt, "LEVEL 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        RecordsRig rig;
        if (c.savedLevel) rig.save(*c.savedLevel, 0);
        rig.start();
        const LoadoutState& menu = *rig.field.loadout;
        ASSERT_TRUE(rig.inState("Loadout"));
        EXPECT_TRUE(menu.node().activeSelf());
        EXPECT_EQ(menu.LevelText->text(), c.shown);
        EXPECT_EQ(menu.StartText->text(), "Tap to Start");
        EXPECT_TRUE(menu.StartButton->interactable);
    }
}

TEST(LoadoutState, AfterAWinItShowsAndBuildsTheNextLevel) {
    RecordsRig rig;
    rig.levels().Levels = twoLevels();
    rig.start();
    rig.field.loadout->StartGame();
    rig.field.play->Win();
    rig.field.win->NextLevel();
    ASSERT_TRUE(rig.inState("Loadout"));
    EXPECT_EQ(rig.field.loadout->LevelText->text(), "LEVEL 2");
    EXPECT_EQ(rig.levels().CurrentLevelData->Level, 2);
    EXPECT_TRUE(rig.field.pens[1]->node().activeSelf());
    // Four is the size of level 2's second flock. Level 1 uses no second pen, so this number can
    // only come from the newly built level.
    EXPECT_EQ(rig.field.pens[1]->MinRequiredAgent, 4);
}

TEST(LoadoutState, AfterALossItShowsAndBuildsTheSameLevelAgain) {
    RecordsRig rig;
    rig.levels().Levels = twoLevels();
    rig.start();
    rig.field.loadout->StartGame();
    Finish& pen = *rig.field.pens[0];
    // Two of the three sheep count as delivered here, so the zero checked after the restart proves
    // that the pen was cleared and not merely left untouched.
    pen.CurrentAgent = 2;
    rig.game().SwitchState("GameOver");
    rig.field.lose->Restart();
    ASSERT_TRUE(rig.inState("Loadout"));
    EXPECT_EQ(rig.field.loadout->LevelText->text(), "LEVEL 1");
    EXPECT_EQ(rig.levels().CurrentLevelData->Level, 1);
    EXPECT_EQ(pen.CurrentAgent, 0);
    EXPECT_EQ(pen.MinRequiredAgent, 3);
    EXPECT_FALSE(rig.field.pens[1]->node().activeSelf());
}

TEST(LoadoutState, WithSoundOffTheMenuShowsItAndTheToggleTurnsBothSwitchesOn) {
    RecordsRig rig;
    rig.preferences().setInt("SoundPreference", 0);
    rig.preferences().setInt("MusicPreference", 0);
    SceneNode& soundOff = *rig.scene.findNode("SoundOff");
    AudioChannel& bark = *rig.scene.findNode("Bark")->getComponent<AudioChannel>();
    rig.start();
    rig.frames(1);
    EXPECT_TRUE(soundOff.activeSelf());
    EXPECT_EQ(bark.volume(), 0.0f);

    rig.field.loadout->ToggleAudio();
    // The fallback of -1 tells a missing key from a stored 0, so these checks prove that the
    // toggle wrote both preferences.
    EXPECT_EQ(rig.preferences().getInt("SoundPreference", -1), 1);
    EXPECT_EQ(rig.preferences().getInt("MusicPreference", -1), 1);
    EXPECT_FALSE(soundOff.activeSelf());
    EXPECT_EQ(bark.volume(), 1.0f);

    rig.field.loadout->ToggleAudio();
    EXPECT_EQ(rig.preferences().getInt("SoundPreference", -1), 0);
    EXPECT_EQ(rig.preferences().getInt("MusicPreference", -1), 0);
    EXPECT_TRUE(soundOff.activeSelf());
    EXPECT_EQ(bark.volume(), 0.0f);
}

TEST(LoadoutState, WithSoundOnTheIconKeepsWhatItShowed) {
    RecordsRig rig;
    SceneNode& soundOff = *rig.scene.findNode("SoundOff");
    rig.start();
    EXPECT_FALSE(soundOff.activeSelf());
    // The icon is shown by hand although sound is on. If entering the menu again set the icon in
    // this case, it would be hidden and the last check would fail.
    soundOff.setActive(true);
    rig.field.loadout->StartGame();
    rig.game().SwitchState("GameOver");
    rig.field.lose->Restart();
    EXPECT_TRUE(soundOff.activeSelf());
}

TEST(LoadoutState, StartHidesTheMenuStartsPlayAndGetsTheDogUp) {
    RecordsRig rig;
    rig.levels().Levels = twoLevels();
    rig.start();
    rig.frames(1);
    LoadoutState& menu = *rig.field.loadout;
    Player& dog = *rig.field.player;
    Animator* animator = dog.node().getComponent<PlayerAnimationController>()->PlayerAnimator();
    ASSERT_NE(animator, nullptr);

    ASSERT_TRUE(menu.StartButton->click());
    EXPECT_FALSE(menu.node().activeSelf());
    EXPECT_TRUE(rig.field.play->node().activeSelf());
    EXPECT_TRUE(rig.game().IsGameInProgress());
    EXPECT_TRUE(animator->isTriggerSet("GetUp"));
    // The dog is held still while it gets up: it cannot move right after the click, and can once
    // 1.3 s have passed.
    EXPECT_FALSE(dog._canMove);
    rig.seconds(1.3);
    EXPECT_TRUE(dog._canMove);
}
