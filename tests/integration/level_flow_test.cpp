#include <gtest/gtest.h>

#include <filesystem>

#include "app/session/game_session.h"
#include "app/session/level_run.h"
#include "framework/managers/data_manager.h"
#include "framework/managers/game_manager.h"
#include "framework/managers/helpers/save_load_manager.h"
#include "game/level/flow/level_manager.h"
#include "game/states/loadout_state.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "support/session_options.h"
#include "support/temp_folder.h"

using VelmoEngine::Scripts::Managers::Helpers::SaveLoadManager;

namespace {
// The fixed default seed gives each session here the same starting point for its random choices.
SessionOptions optionsIn(const TempFolder& folder, uint64_t seed = 7) {
    return sessionOptions(HERDING_ASSET_DIR, folder.path(), seed);
}
}  // namespace

TEST(LevelFlow, StartUpShowsTheMenuOfLevelOneAndTheStartControlStartsPlay) {
    TempFolder folder;
    GameSession session(optionsIn(folder));
    session.frame();
    ASSERT_TRUE(session.inState("Loadout"));
    EXPECT_EQ(session.field().loadout->LevelText->text(), "LEVEL 1");
    EXPECT_EQ(session.field().loadout->StartText->text(), "Tap to Start");
    EXPECT_TRUE(session.field().errors.empty());
    session.field().loadout->StartButton->click();
    EXPECT_TRUE(session.inState("GameInProgress"));
    EXPECT_TRUE(session.field().gameManager->IsGameInProgress());
}

TEST(LevelFlow, TheTimerRunningOutLosesTheLevelAndRestartBuildsItAgain) {
    TempFolder folder;
    GameSession session(optionsIn(folder));
    const LevelResult r = session.playLevel({});
    EXPECT_FALSE(r.won);
    EXPECT_EQ(r.level, 1);
    EXPECT_NEAR(r.playSeconds, session.field().levelManager->CurrentLevelTimer(), 0.1);
    EXPECT_GT(r.playSeconds, 30) << "the authored first level's timer";
    session.frame();
    EXPECT_TRUE(session.inState("Loadout")) << "the restart control leads back to the menu";
    EXPECT_EQ(session.field().loadout->LevelText->text(), "LEVEL 1");
    EXPECT_FALSE(session.field().gameManager->IsOver);
    const std::string analytics = readRawFile(folder.file("analytics.jsonl"));
    EXPECT_NE(analytics.find("\"game_started\""), std::string::npos);
    EXPECT_NE(analytics.find("\"levelComplete\":false"), std::string::npos);
}

TEST(LevelFlow, ThePlayerDataOfAFreshRunIsSavedOnQuit) {
    TempFolder folder;
    {
        // The inner scope destroys the session before the file is read, so the check sees what
        // reached the disk and not what a live session still holds.
        GameSession session(optionsIn(folder));
        session.frame();
        session.quit();
    }
    Scene reader;
    // Load() takes only a file name and a subfolder. The bare scene supplies the folder they are
    // resolved in, so the file is found at GD/Velmo.dat below the temporary folder.
    DataFolder::of(reader).setPath(folder.path());
    const auto saved = SaveLoadManager::Load("Velmo.dat", "/GD");
    ASSERT_TRUE(saved.data.has_value());
    EXPECT_EQ(saved.data->Level, 1);
    EXPECT_TRUE(std::filesystem::exists(folder.file("GD/Velmo.dat")));
}

TEST(LevelFlow, TheFingerLeavesTheScreenWhenALevelEndsSoTheNextDriverCanPress) {
    TempFolder folder;
    GameSession session(optionsIn(folder));
    // A driver that presses once and never lets go, as a bot dropped mid-drag would.
    const LevelResult r =
        session.playLevel([](GameSession& s) { s.scene().service<Input>().pointerDown(Vec2(270, 700)); });
    EXPECT_FALSE(r.won);
    session.frame();
    Input& input = session.scene().service<Input>();
    EXPECT_FALSE(input.pointerHeld());
    // The same spot is pressed again on purpose: if the first press were still held, this would
    // not count as a new one.
    input.pointerDown(Vec2(270, 700));
    session.frame();
    EXPECT_TRUE(input.pointerDownThisFrame()) << "a new press after the level registers";
}

TEST(LevelFlow, AnEndPanelAskedToLingerStaysUpThatLongBeforeItsControlIsTapped) {
    TempFolder folder;
    GameSession session(optionsIn(folder));
    Scene::Scope scope(session.scene());
    LevelRun run(session, {});
    run.lingerOnPanel(2.0);
    while (run.step() && !session.inState("GameOver")) {
    }
    ASSERT_TRUE(session.inState("GameOver"));
    const double shown = session.scene().clock().time;
    // The last step taps the restart control and runs the frame that leaves the panel.
    while (run.step()) {
        if (!run.done()) ASSERT_TRUE(session.inState("GameOver"));
    }
    EXPECT_GE(session.scene().clock().time - shown, 2.0);
    EXPECT_LT(session.scene().clock().time - shown, 2.2);
    session.frame();
    EXPECT_TRUE(session.inState("Loadout")) << "then the restart control is tapped";
}
