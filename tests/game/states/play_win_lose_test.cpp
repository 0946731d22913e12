#include <gtest/gtest.h>

#include <memory>

#include "framework/managers/sound_manager.h"
#include "game/flock/flock.h"
#include "game/level/hud/score_manager.h"
#include "game/states/game_in_progress_state.h"
#include "game/states/game_over_state.h"
#include "game/states/loadout_state.h"
#include "game/states/win_state.h"
#include "platform/audio/audio_channel.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "support/records_rig.h"

namespace {
// Level 3: two pens that need 8 and 4 sheep.
void levelThree(RecordsRig& rig) {
    // Level 3 is saved before the rig starts, so play begins there and the reports carry "3"
    // instead of the number of a fresh player.
    rig.save(3, 0);
    rig.levels().Levels = {levelRecord(3, {FinishPlacement::TopLeft, FinishPlacement::TopRight},
                                       {sheepFlock(8, 0), sheepFlock(4, 1)})};
}

void deliverAll(RecordsRig& rig) {
    // Flocks that the current level does not use are inactive and are skipped, so only sheep that
    // belong to the level are delivered.
    for (Flock* flock : rig.field.flocks)
        if (flock->node().activeSelf())
            for (FlockAgent* agent : flock->AgentList) rig.levels().AddSheepToFinish(agent);
}

// Long enough for the coin tally of the win panel: 0.8 + 0.2 + 2 s.
constexpr double kTallySeconds = 3.2;
}  // namespace

TEST(PlayState, WinningReportsTheLevelJustWonAndTheNextLevelFollows) {
    RecordsRig rig;
    levelThree(rig);
    rig.start();
    rig.field.loadout->StartGame();
    deliverAll(rig);
    ASSERT_TRUE(rig.inState("Win")) << "the last delivery completes the level";
    // The 12 is the sheep delivered, 8 from the first flock and 4 from the second. Comparing the
    // whole list also fails on a duplicate or an extra event.
    const std::vector<AnalyticsEvent> expected = {AnalyticsEvent::started("3"),
                                                  AnalyticsEvent::finished(true, 12.0f, "3")};
    EXPECT_EQ(rig.analytics(), expected);
    EXPECT_EQ(rig.field.win->LevelComplate->text(), "LEVEL 3\nCOMPLETED!");
    EXPECT_TRUE(rig.field.win->node().activeSelf());
    EXPECT_FALSE(rig.field.play->node().activeSelf());

    rig.game().IsOver = true;  // a wolf's catch just after the last delivery
    // The next-level control stays hidden until the tally ends, and a click on a hidden button
    // does nothing. The 3.2 s cover the 3 s sequence with 0.2 s to spare.
    rig.seconds(kTallySeconds);
    ASSERT_TRUE(rig.field.win->NextLevelButton->click());
    EXPECT_TRUE(rig.inState("Loadout"));
    EXPECT_FALSE(rig.field.win->node().activeSelf());
    // The number goes on to 4 although level 3 is the only record given to the rig.
    EXPECT_EQ(rig.field.loadout->LevelText->text(), "LEVEL 4");
    EXPECT_FALSE(rig.game().IsOver) << "the next level's wolves can lose it again";
    EXPECT_EQ(rig.analytics().size(), 2u) << "leaving the win panel reports nothing";
}

TEST(PlayState, LosingReportsTheLevelAndTheRestartPlaysItAgain) {
    RecordsRig rig;
    levelThree(rig);
    rig.start();
    rig.field.loadout->StartGame();
    for (int i = 0; i < 5; ++i)
        rig.levels().AddSheepToFinish(rig.field.flocks[0]->AgentList.at(static_cast<size_t>(i)));
    rig.game().IsOver = true;  // as a wolf's catch sets it
    rig.game().SwitchState("GameOver");
    EXPECT_TRUE(rig.field.lose->node().activeSelf());
    // Five of the level's twelve sheep were delivered before the loss, and the report carries that
    // 5.
    EXPECT_EQ(rig.analytics().back(), AnalyticsEvent::finished(false, 5.0f, "3"));

    ASSERT_TRUE(rig.field.lose->RestartButton->click());
    EXPECT_TRUE(rig.inState("Loadout"));
    EXPECT_FALSE(rig.field.lose->node().activeSelf());
    EXPECT_EQ(rig.field.loadout->LevelText->text(), "LEVEL 3");
    EXPECT_FALSE(rig.game().IsOver);
    EXPECT_EQ(rig.data().Level, 3);
    EXPECT_EQ(rig.analytics().size(), 2u);
}

TEST(PlayState, StartingReportsTheLevelNumberInDecimal) {
    // One, two and three digits, so a number cut short or padded would show.
    for (int level : {1, 10, 105}) {
        SCOPED_TRACE(level);
        LogCapture log;  // level 105 draws a record that these tests do not author
        RecordsRig rig;
        rig.save(level, 0);
        rig.start();
        rig.field.loadout->StartGame();
        ASSERT_EQ(rig.analytics().size(), 1u);
        EXPECT_EQ(rig.analytics()[0], AnalyticsEvent::started(std::to_string(level)));
    }
}

TEST(PlayState, WithMusicOffPlayStillStartsTheBackgroundMusicMuted) {
    RecordsRig rig;
    rig.assets.clips.push_back(std::make_unique<AudioClip>());
    rig.assets.clips.back()->name = "music";
    rig.assets.clips.back()->length = 30;
    // The clip list holds a plain pointer; rig.assets.clips owns the clip and has to keep it for
    // as long as the channel may play it.
    rig.field.soundManager->Background.Clips = {rig.assets.clips.back().get()};
    rig.preferences().setInt("MusicPreference", 0);
    rig.start();
    rig.frames(1);
    const AudioChannel& music = *rig.field.soundManager->BgmSource;
    EXPECT_FALSE(music.isPlaying());

    rig.field.loadout->StartGame();
    // Switching music off mutes the channel but does not keep it from playing, so isPlaying() and
    // mute() are both true during play.
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(music.mute());
    EXPECT_TRUE(music.loop());
    EXPECT_EQ(music.clip(), rig.assets.clips.back().get());

    rig.game().SwitchState("GameOver");
    rig.field.lose->Restart();
    EXPECT_FALSE(music.isPlaying()) << "the menu silences it";
}

// With Income 1.5 and 3 level coins the tally banks 4 (4.5 goes to the even 4). The next-level
// control shows only once the tally is done; the back-to-menu control, shown throughout, banks
// the same coins whenever it is pressed.
TEST(WinState, BothControlsBankTheMultipliedCoinsAndLeadToTheNextLevel) {
    struct Case {
        const char* what;
        void (WinState::*control)();
        double after;
    };
    const Case cases[] = {
        {"next level after the tally", &WinState::NextLevel, kTallySeconds},
        {"back to menu after the tally", &WinState::GoLoadout, kTallySeconds},
        {"back to menu during the tally", &WinState::GoLoadout, 0.5},
        {"back to menu at once", &WinState::GoLoadout, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordsRig rig;
        // Level 2 with 100 coins and Income 1.5. Three level coins give 3 * 1.5 = 4.5, banked as
        // 4, hence the 104 expected below.
        rig.save(2, 100, 1.5f);
        rig.start();
        rig.field.loadout->StartGame();
        for (int i = 0; i < 3; ++i) rig.field.scoreManager->AddCoins(1, nullptr);
        rig.field.play->Win();
        WinState& win = *rig.field.win;
        rig.seconds(c.after);
        // Only the two cases that wait out the whole tally find the control showing; at 0 s and
        // 0.5 s it is still hidden.
        EXPECT_EQ(win.NextLevelButton->node().activeSelf(), c.after >= kTallySeconds);
        (win.*c.control)();

        ASSERT_TRUE(rig.inState("Loadout"));
        EXPECT_EQ(rig.field.loadout->LevelText->text(), "LEVEL 3");
        const auto saved = rig.saved();
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->Level, 3);
        EXPECT_EQ(saved->Coins, 104);
        // Leaving puts the panel back to rest even when the tally was cut short: the multiplier is
        // hidden and the next-level control shows again.
        EXPECT_FALSE(win.MultiplyText->node().activeSelf());
        EXPECT_TRUE(win.NextLevelButton->node().activeSelf());
    }
}

// The samples fall at 0.9, 1.1, 1.3 and 3.3 s after the win, one on each side of the steps: the
// multiplier has grown to full size, the coins are multiplied at 1 s, the count reaches 4 soon
// after, and the control appears once the 3 s are over.
TEST(WinState, TheTallyShowsTheMultiplierThenCountsTheCoinsUp) {
    RecordsRig rig;
    rig.save(2, 100, 1.5f);
    rig.start();
    rig.field.loadout->StartGame();
    for (int i = 0; i < 3; ++i) rig.field.scoreManager->AddCoins(1, nullptr);
    rig.field.play->Win();
    WinState& win = *rig.field.win;
    EXPECT_TRUE(win.MultiplyText->node().activeSelf());
    EXPECT_EQ(win.MultiplyText->text(), "x1.5");
    EXPECT_FALSE(win.NextLevelButton->node().activeSelf());
    EXPECT_FALSE(win.NextLevelButton->click()) << "hidden until the tally is done";
    rig.seconds(0.9);
    EXPECT_TRUE(approxEqual(win.MultiplyText->node().localScale(), Vec3(1, 1, 1)));
    EXPECT_EQ(rig.field.scoreManager->GetCurrentCoin(), 3) << "not multiplied before 1 s";
    rig.seconds(0.2);
    EXPECT_EQ(rig.field.scoreManager->GetCurrentCoin(), 4);
    rig.seconds(0.2);
    EXPECT_EQ(win.CoinText->text(), "4");
    EXPECT_FALSE(win.NextLevelButton->node().activeSelf());

    rig.seconds(2.0);
    EXPECT_TRUE(win.NextLevelButton->node().activeSelf());
    EXPECT_FALSE(win.MultiplyText->node().activeSelf());
    EXPECT_EQ(win.MultiplyText->node().localScale(), Vec3(0, 0, 0));
    EXPECT_EQ(win.MultiplyText->faceColor(), (ColorBytes{231, 208, 23, 255}));
    EXPECT_TRUE(approxEqual(win.CoinText->node().localScale(), Vec3(1, 1, 1)));
}

TEST(WinState, TheMultiplierCaptionRoundsSevenDigitsToOneDecimalHalvesAwayFromZero) {
    struct Case {
        float income;
        const char* caption;
    };
    // Rounding happens twice. 0.95f is stored slightly below 0.95, but at seven digits it reads
    // 0.9500000 and then goes up to 1.0; 123.45f goes to 123.5 in the same way. Rounding the
    // stored value directly would give 0.9 and 123.4. 1.25f is an exact half and goes up, where
    // rounding to even would give 1.2.
    const Case cases[] = {
        {1.0f, "x1.0"},      {1.5f, "x1.5"},  {1.1f, "x1.1"},   {1.25f, "x1.3"},
        {0.95f, "x1.0"},     {0.04f, "x0.0"}, {9.96f, "x10.0"}, {1.0f + 0.1f + 0.1f + 0.1f, "x1.3"},
        {123.45f, "x123.5"},
    };
    RecordsRig rig;
    rig.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The income is set before Win(), which writes the caption straight away; no frame passes
        // before it is read.
        rig.data().Income = c.income;
        rig.field.loadout->StartGame();
        rig.field.play->Win();
        EXPECT_EQ(rig.field.win->MultiplyText->text(), c.caption);
        // Going back to the menu lets the next case start play again on the same rig.
        rig.field.win->GoLoadout();
    }
}

TEST(WinState, IncrementNumberTakesAboutSixtyFramesForLargeTalliesAndOneFramePerCoinForSmallOnes) {
    struct Case {
        const char* shown;
        int lastValue;
        int frames;
    };
    // The frame count is one more than the number of steps: 600 in tens is 60 steps and 61 frames,
    // and 100 to 103 is 3 steps and 4 frames. For 125, 62 steps of 2 reach 124 and the end value
    // follows within the same frame, the 63rd.
    const Case cases[] = {
        {"0", 600, 61},   // steps of 10
        {"0", 125, 63},   // steps of 2: 124, then the end value at once
        {"0", 60, 61},    // steps of 1
        {"0", 5, 6},      // one coin a frame
        {"100", 103, 4},  // from the number shown
        {"10", 3, 0},     // below the number shown: the end value at once
    };
    RecordsRig rig;
    rig.start();
    rig.field.loadout->StartGame();
    rig.field.play->Win();
    // The win panel's own tally writes to the same label, so it has to finish before the test
    // starts counts of its own.
    rig.seconds(kTallySeconds);
    WinState& win = *rig.field.win;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " to " + std::to_string(c.lastValue));
        win.CoinText->setText(c.shown);
        win.startRoutine(win.IncrementNumber(c.lastValue));
        int frames = 0;
        int previous = std::stoi(win.CoinText->text());
        // The limit of 200 frames ends the loop if the count never arrives; the frame check below
        // then fails instead of the test hanging.
        while (win.CoinText->text() != std::to_string(c.lastValue) && frames < 200) {
            rig.frames(1);
            ++frames;
            const int now = std::stoi(win.CoinText->text());
            EXPECT_TRUE(now >= previous || now == c.lastValue);
            previous = now;
        }
        EXPECT_EQ(frames, c.frames);
        // Three more frames would reveal a count that runs past its end value.
        rig.frames(3);
        EXPECT_EQ(win.CoinText->text(), std::to_string(c.lastValue)) << "it stops at the end value";
    }
}

namespace {
class StepCounter : public Component {
public:
    COMPONENT_CLONE(StepCounter)
    int steps = 0;
    void physicsTick() override { ++steps; }
};
}  // namespace

// However long the loadout stood, play steps its physics on the same frames: a level's first
// moves are then the same after a fresh start, a retry or a win.
TEST(PlayState, PlayStepsItsPhysicsOnTheSameFramesHoweverLongTheLoadoutStood) {
    const auto stepsPerFrame = [](int loadoutFrames) {
        RecordsRig rig;
        levelThree(rig);
        StepCounter& counter = rig.scene.createNode("counter").addComponent<StepCounter>();
        rig.start();
        rig.frames(loadoutFrames);
        rig.field.loadout->StartGame();
        std::vector<int> steps;
        for (int i = 0; i < 12; ++i) {
            const int before = counter.steps;
            rig.frames(1);
            steps.push_back(counter.steps - before);
        }
        return steps;
    };
    const std::vector<int> expected = stepsPerFrame(1);
    for (int loadoutFrames = 2; loadoutFrames <= 6; ++loadoutFrames)
        EXPECT_EQ(stepsPerFrame(loadoutFrames), expected) << loadoutFrames << " frames of loadout";
}
