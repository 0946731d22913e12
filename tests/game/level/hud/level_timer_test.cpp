#include "game/level/hud/level_timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/managers/game_manager.h"
#include "game/level/flow/camera_manager.h"
#include "game/level/flow/level_manager.h"
#include "platform/render/virtual_camera.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/text_label.h"
#include "support/temp_folder.h"

using VelmoEngine::Scripts::Managers::GameManager;

namespace {
// A state that does nothing but count its entries, so that a test can tell one switch to GameOver
// from several.
class CountingState : public GameManager::GameState {
public:
    explicit CountingState(std::string n = "") : name(std::move(n)) {}
    COMPONENT_CLONE(CountingState)
    std::string name;
    int entered = 0;
    void Enter(GameState*) override { ++entered; }
    void Exit(GameState*) override {}
    void Tick() override {}
    std::string GetName() const override { return name; }
};

// A quarter is exact in binary, so repeated steps add no rounding error and the times can be
// compared with EXPECT_EQ.
constexpr float kDt = 0.25f;

// The play panel with its timer, over a level manager whose current record the test sets, and a
// camera manager with a finish view. The panel is inactive until play begins, as authored.
class LevelTimerTest : public ::testing::Test {
protected:
    LevelTimerTest() {
        // Set before the first component is made, so that none of them meets another data folder.
        DataFolder::of(scene).setPath(folder.path());
        gm = &scene.createNode("Game").addComponent<GameManager>();
        for (const char* n : {"Loadout", "GameInProgress", "Win", "GameOver"}) {
            auto& state = scene.createNode(n).addComponent<CountingState>(n);
            gm->states.push_back(&state);
            if (std::string(n) == "GameOver") gameOver = &state;
        }
        auto& cameras = scene.createNode("CameraManager").addComponent<CameraManager>();
        finishView = &scene.createNode("FinishView").addComponent<VirtualCamera>();
        cameras.SetFinishView(finishView);
        gm->CameraManager = &cameras;
        levels = &scene.createNode("LevelManager").addComponent<LevelManager>();
        levels->CurrentLevelData = &record;

        panel.setActive(false);
        timer = &panel.addComponent<LevelTimer>();
        timer->LevelTime = 30;
        text = &scene.createNode("TimeText", &panel).addComponent<TextLabel>();
        timer->SetTimeText(text);
        scene.start();
    }
    // The state changes before the panel opens, so the timer wakes up with play already under way.
    void play() {
        gm->SwitchState("GameInProgress");
        panel.setActive(true);
    }
    // The text after each of `frames` frames.
    std::vector<std::string> texts(int frames) {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            scene.frame(kDt);
            out.push_back(text->text());
        }
        return out;
    }

    // folder comes before scene so that it is destroyed after it; panel must follow scene, because
    // its initialiser creates a node there.
    TempFolder folder;
    Scene scene;
    LevelData record;
    GameManager* gm = nullptr;
    CountingState* gameOver = nullptr;
    VirtualCamera* finishView = nullptr;
    LevelManager* levels = nullptr;
    SceneNode& panel = scene.createNode("PlayPanel");
    LevelTimer* timer = nullptr;
    TextLabel* text = nullptr;
};
}  // namespace

TEST_F(LevelTimerTest, StartsFromTheLevelsTimerWhenItIsOneOrMoreElseFromLevelTime) {
    struct Case {
        int timer;
        float expected;
        const char* firstText;
    };
    // Timers of 0 and -5 fall back to LevelTime, 30, and 1 is the smallest value taken from the
    // record. The first text comes after one frame: 45 - 0.25 = 44.75 shows as 45, and 1 - 0.25 =
    // 0.75 as 1.
    const Case cases[] = {{0, 30, "30"}, {45, 45, "45"}, {1, 1, "1"}, {-5, 30, "30"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Timer " << c.timer);
        record.Timer = c.timer;
        // Leaving play and closing the panel lets the next play() open it again, which starts the
        // timer anew with the changed record.
        gm->SwitchState("Loadout");
        panel.setActive(false);
        play();
        EXPECT_EQ(timer->TimeLeft(), c.expected);
        EXPECT_EQ(texts(1), std::vector<std::string>{c.firstText});
    }
}

TEST_F(LevelTimerTest, WithoutALevelRecordLevelTimeApplies) {
    // Cleared after the scene has started but before the panel opens, which is when the timer
    // looks for the record.
    levels->CurrentLevelData = nullptr;
    play();
    EXPECT_EQ(timer->TimeLeft(), 30.0f);
}

TEST_F(LevelTimerTest, LastHalfSecondIsBlankThenZeroLosesTheLevelOnce) {
    record.Timer = 1;
    play();
    // 0.75 and 0.5 (a half goes away from zero) show 1; 0.25 and 0 show nothing; then "0".
    EXPECT_EQ(texts(5), (std::vector<std::string>{"1", "1", "", "", "0"}));
    EXPECT_EQ(gm->CurrentState->GetName(), "GameOver");
    EXPECT_EQ(gameOver->entered, 1);
    EXPECT_EQ(finishView->priority, CameraManager::kChosenPriority);
    EXPECT_EQ(texts(4), (std::vector<std::string>(4, "0")));
    EXPECT_EQ(gameOver->entered, 1) << "the lost state stops the timer";
}

TEST_F(LevelTimerTest, StandsStillOutsidePlayAndRestartsWithTheNextPlay) {
    record.Timer = 20;
    panel.setActive(true);
    texts(4);
    EXPECT_EQ(timer->TimeLeft(), 20.0f) << "loadout";
    play();
    texts(4);
    // Four frames of 0.25 take one second off, and the four spent in the loadout took none.
    EXPECT_EQ(timer->TimeLeft(), 19.0f);
    gm->SwitchState("Win");
    texts(4);
    EXPECT_EQ(timer->TimeLeft(), 19.0f) << "won";
    gm->SwitchState("Loadout");
    panel.setActive(false);
    play();
    EXPECT_EQ(timer->TimeLeft(), 20.0f);
}

TEST(LevelTimerFormat, WholeSecondsHalvesAwayFromZeroAndNothingForZero) {
    struct Case {
        float seconds;
        const char* text;
    };
    // 2.5 gives 3, where ties to even would give 2. Values that round to zero, from either side,
    // give an empty text, so -0.3 shows nothing while -0.6 shows "-1".
    const Case cases[] = {
        {45.0f, "45"}, {44.6f, "45"}, {44.5f, "45"}, {44.4f, "44"}, {2.5f, "3"}, {1.5f, "2"},
        {0.5f, "1"},   {0.49f, ""},   {0.3f, ""},    {0.0f, ""},    {-0.3f, ""}, {-0.6f, "-1"},
    };
    for (const Case& c : cases) EXPECT_EQ(LevelTimer::FormatSeconds(c.seconds), c.text) << c.seconds;
}
