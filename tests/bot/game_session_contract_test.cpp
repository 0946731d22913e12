/*
 * Drives a whole game session through the calls a front end would make and checks what the game
 * shows in return. Pointer events are handed to the session first and take effect when a frame
 * runs, so the tests alternate between sending input and stepping frames, then read the state
 * name, the input service, the clock or the save file. The tests share a fixture that owns a
 * temporary data folder and a session built on it, so each test starts from a fresh player. Most
 * go to the menu first and tap the start control to get into play.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/bot/herding_bot.h"
#include "app/session/game_session.h"
#include "framework/managers/data_manager.h"
#include "game/assembly/field.h"
#include "game/level/hud/pause_panel.h"
#include "game/player/dynamic_joystick.h"
#include "game/player/player.h"
#include "game/states/loadout_state.h"
#include "game/states/win_state.h"
#include "platform/core/scene_node.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/virtual_camera_rig.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_hit_test.h"
#include "support/session_options.h"
#include "support/temp_folder.h"

// What a front end does, and nothing more: pointer events, pause, resume, quit and frames.
namespace {
// Builds one session per test from the shipped assets with seed 7. The helpers speak in screen
// pixels, the same units the session's pointer calls take.
class GameSessionContract : public ::testing::Test {
protected:
    GameSessionContract() : session(sessionOptions(HERDING_ASSET_DIR, folder.path(), 7)) {}

    // Runs one frame before looking at the state, so a tap sent just before the call is handled
    // even if the state already reads as the menu. After that it waits up to 600 more frames. A
    // failed assertion here returns from the helper only, and the test body goes on.
    void toMenu() {
        session.frame();
        for (int i = 0; i < 600 && !session.inState("Loadout"); ++i) session.frame();
        ASSERT_TRUE(session.inState("Loadout"));
    }
    // A missing button or one without a press point is recorded as a failure and yields (0, 0), so
    // the test goes on to report instead of dereferencing null.
    Vec2 middleOf(const Button* button) {
        EXPECT_NE(button, nullptr);
        const std::optional<Vec2> at = button ? UiHitTest::pressPoint(*button) : std::nullopt;
        EXPECT_TRUE(at.has_value());
        return at.value_or(Vec2(0, 0));
    }
    // Sends both halves of a tap with no frame between them. Nothing has happened yet when this
    // returns: the caller has to run a frame.
    void tapAt(Vec2 at) {
        session.pointerDown(at);
        session.pointerUp(at);
    }
    Vec2 screenSize() {
        const Camera& camera = session.scene().service<VirtualCameraRig>().camera();
        return Vec2(static_cast<float>(camera.pixelWidth()), static_cast<float>(camera.pixelHeight()));
    }
    Vec3 dog() { return session.field().player->node().worldPosition(); }

    // The folder has to stay declared before the session: the session's options take its path
    // during construction, and the reverse order of destruction ends the session while the folder
    // still exists.
    TempFolder folder;
    GameSession session;
};
}  // namespace

TEST_F(GameSessionContract, ATapOnStartRunsTheControlInsideTheNextFrame) {
    toMenu();
    // Taken before the tap, so that a difference of exactly one shows that the press and the
    // change of state share a single frame.
    const long long framesBefore = session.scene().clock().frameCount;
    tapAt(middleOf(session.field().loadout->StartButton));
    EXPECT_TRUE(session.inState("Loadout")) << "the press waits for the frame";
    session.frame();
    EXPECT_TRUE(session.inState("GameInProgress"));
    EXPECT_EQ(session.scene().clock().frameCount, framesBefore + 1);
}

TEST_F(GameSessionContract, APressThatAControlTakesNeverReachesTheJoystick) {
    toMenu();
    const Vec2 start = middleOf(session.field().loadout->StartButton);
    // The finger stays down and slides after pressing start, as a player's often does.
    session.pointerDown(start);
    session.frame();
    ASSERT_TRUE(session.inState("GameInProgress"));
    const Input& input = session.scene().service<Input>();
    // The frame did handle a press, but the start control took it, so the game's input must not
    // report one.
    EXPECT_FALSE(input.pointerDownThisFrame());
    for (int i = 1; i <= 30; ++i) {
        session.pointerMove(start + Vec2(5.0f * static_cast<float>(i), 0));
        session.frame();
        EXPECT_FALSE(input.pointerHeld());
        EXPECT_EQ(session.field().joystick->MoveVector(), Vec3(0, 0, 0));
    }
    // Lets go where the slide ended: 30 moves of 5 pixels are 150 pixels. The release belongs to
    // the press the control took, so the game must not see it either.
    session.pointerUp(start + Vec2(150, 0));
    session.frame();
    EXPECT_FALSE(input.pointerUpThisFrame());
    // The next press is the game's again.
    session.pointerDown(start);
    // Same spot as before, but the menu has given way to play, so this press reaches the game's
    // input.
    session.frame();
    EXPECT_TRUE(input.pointerDownThisFrame());
}

TEST_F(GameSessionContract, ADragAwayFromTheControlsSteersTheDog) {
    toMenu();
    tapAt(middleOf(session.field().loadout->StartButton));
    session.frame();
    ASSERT_TRUE(session.inState("GameInProgress"));
    // The dog gets up first; a drag before that would not move it.
    for (int i = 0; i < 120; ++i) session.frame();
    const Vec2 screen = screenSize();
    // Middle of the width and 30% of the height, a spot where no control takes the press, as the
    // held check below confirms.
    const Vec2 down(screen.x * 0.5f, screen.y * 0.3f);
    session.pointerDown(down);
    session.frame();
    EXPECT_TRUE(session.scene().service<Input>().pointerHeld());
    const Vec3 before = dog();
    for (int i = 0; i < 60; ++i) {
        // The same point is sent each frame: the finger rests 80 pixels right of where it went
        // down, and the joystick has to keep steering from that steady offset.
        session.pointerMove(down + Vec2(80, 0));
        session.frame();
    }
    const Vec3 after = dog();
    EXPECT_GT(after.x - before.x, 1.0f) << "screen right is ground +x";
    EXPECT_GT(session.field().joystick->MoveVector().x, 0.9f);
    session.pointerUp(down + Vec2(80, 0));
    session.frame();
    EXPECT_FLOAT_EQ(session.field().joystick->MoveVector().x, 0.0f);
}

TEST_F(GameSessionContract, TheBotWinsThroughThePointerAndTheWinPanelLeadsToTheNextLevel) {
    toMenu();
    tapAt(middleOf(session.field().loadout->StartButton));
    session.frame();
    // Given the session as well as the scene, the bot presses through the session's pointer calls,
    // the path a player's finger takes.
    HerdingBot bot(session.scene(), &session);
    // The bound of 60 * 120 = 7200 frames ends the loop if the game never leaves play. The bot
    // steps before the frame so that the frame handles its latest pointer move.
    for (int i = 0; i < 60 * 120 && session.inState("GameInProgress"); ++i) {
        bot.step();
        session.frame();
    }
    ASSERT_TRUE(session.inState("Win"));
    // The loop stops as soon as play ends, so the bot gets no further step in which to lift its
    // finger. Without this the tap on the next control could meet a pointer that is still down.
    session.releaseAll();
    Button* next = session.field().win->NextLevelButton;
    // The win panel does not have to show its control at once, so up to 600 frames are allowed for
    // it to appear.
    for (int i = 0; i < 600 && !next->node().activeInHierarchy(); ++i) session.frame();
    ASSERT_TRUE(next->node().activeInHierarchy());
    tapAt(middleOf(next));
    // The first frame inside this call runs the tap on the next-level control; the rest wait for
    // the menu.
    toMenu();
    EXPECT_EQ(session.field().loadout->LevelText->text(), "LEVEL 2");
}

TEST_F(GameSessionContract, PauseSavesFreezesTheGameAndLetsGoOfThePointer) {
    toMenu();
    tapAt(middleOf(session.field().loadout->StartButton));
    session.frame();
    ASSERT_TRUE(session.inState("GameInProgress"));
    const std::filesystem::path save = folder.file("GD/Velmo.dat");
    // With any earlier save gone, a file found after the pause can only have been written by it.
    std::filesystem::remove(save);
    session.pointerDown(screenSize() * 0.5f);
    session.frame();
    ASSERT_TRUE(session.scene().service<Input>().pointerHeld());
    const double time = session.scene().clock().time;

    session.pause();
    EXPECT_TRUE(std::filesystem::exists(save)) << "the data manager saves on pause";
    // A press made during the pause. It must neither run a frame nor turn up as held after the
    // resume.
    session.pointerDown(screenSize() * 0.5f);
    session.frame();
    EXPECT_EQ(session.scene().clock().time, time) << "no frame runs while paused";

    session.resume();
    session.frame();
    EXPECT_FALSE(session.scene().service<Input>().pointerHeld())
        << "the press before the pause was let go of and the one during it dropped";
    // Coming back finds the pause panel open and the game waiting for its resume control.
    ASSERT_NE(session.field().pausePanel, nullptr);
    EXPECT_TRUE(session.field().pausePanel->IsOpen());
    const double waiting = session.scene().clock().time;
    session.frame();
    // Frames run again here, yet the clock stands still while the panel is open, so the times can
    // be compared exactly.
    EXPECT_EQ(session.scene().clock().time, waiting);

    SceneNode* resume = session.scene().findNode("PauseResume");
    ASSERT_NE(resume, nullptr);
    tapAt(middleOf(resume->getComponent<Button>()));
    // The first frame runs the tap on the resume control; the clock is compared only after a
    // second one, when play has had a frame to move on.
    session.frame();
    session.frame();
    EXPECT_FALSE(session.field().pausePanel->IsOpen());
    EXPECT_GT(session.scene().clock().time, waiting);
}

TEST_F(GameSessionContract, QuitSavesOnceAndEndsTheFrames) {
    toMenu();
    session.pause();
    session.quit();
    const std::filesystem::path save = folder.file("GD/Velmo.dat");
    ASSERT_TRUE(std::filesystem::exists(save));
    // Removing the file between the two quits makes a write by the second one visible.
    std::filesystem::remove(save);
    session.quit();
    EXPECT_FALSE(std::filesystem::exists(save)) << "a second quit does nothing";
    const double time = session.scene().clock().time;
    session.frame();
    EXPECT_EQ(session.scene().clock().time, time);
    EXPECT_TRUE(session.hasQuit());
}
