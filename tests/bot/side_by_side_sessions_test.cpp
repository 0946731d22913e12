#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/bot/herding_bot.h"
#include "app/session/game_session.h"
#include "framework/managers/helpers/save_load_manager.h"
#include "game/states/game_over_state.h"
#include "game/states/loadout_state.h"
#include "game/states/win_state.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/button.h"
#include "support/session_options.h"
#include "support/temp_folder.h"

namespace {
constexpr int kLevels = 2;
constexpr int kMaxFrames = 200000;

// One session played by the bot, a frame at a time, through kLevels levels and quit; the
// driver presses the panels' controls as a player would.
class BotRun {
public:
    BotRun(const std::string& dataDir, uint64_t seed)
        : _session(std::make_unique<GameSession>(sessionOptions(HERDING_ASSET_DIR, dataDir, seed))) {}

    bool done() const { return _finished >= kLevels; }

    // One frame of this session. Controls are pressed between frames, under the session's
    // scene: whatever other session was made last, the managers they reach are this one's.
    void advance() {
        Scene::Scope scope(_session->scene());
        Field& field = _session->field();
        if (_session->inState("Loadout") && _framesInState > 1) press(field.loadout->StartButton);
        if (_session->inState("GameInProgress")) {
            if (!_bot) _bot = std::make_unique<HerdingBot>(_session->scene());
            _bot->step();
        }
        if (_session->inState("Win") && field.win->NextLevelButton->node().activeInHierarchy())
            finishLevel(field.win->NextLevelButton);
        if (_session->inState("GameOver")) finishLevel(field.lose->RestartButton);
        const std::string before = field.gameManager->CurrentState->GetName();
        _session->frame();
        _framesInState = field.gameManager->CurrentState->GetName() == before ? _framesInState + 1 : 0;
    }

    // Quits and returns how many frames the run took.
    int quit() {
        Scene::Scope scope(_session->scene());
        const int frames = static_cast<int>(_session->scene().clock().frameCount);
        _session->quit();
        _session.reset();
        return frames;
    }

private:
    void press(Button* button) {
        button->click();
        _framesInState = 0;
    }
    void finishLevel(Button* control) {
        _session->scene().service<Input>().releaseAll();
        _bot.reset();
        ++_finished;
        press(control);
    }

    std::unique_ptr<GameSession> _session;
    std::unique_ptr<HerdingBot> _bot;
    int _framesInState = 0;
    int _finished = 0;
};

// What a run leaves in its data folder.
struct Written {
    std::string save, preferences, analytics;
    int frames = 0;
};

Written writtenIn(const TempFolder& folder, int frames) {
    return {readRawFile(folder.file("GD/Velmo.dat")), readRawFile(folder.file("prefs.json")),
            readRawFile(folder.file("analytics.jsonl")), frames};
}

// A save file that puts the player at `level`, written before the session starts.
void startAt(const TempFolder& folder, int level) {
    Scene writer;
    DataFolder::of(writer).setPath(folder.path());
    VelmoEngine::Scripts::Managers::GameData data;
    data.Level = level;
    using VelmoEngine::Scripts::Managers::Helpers::SaveLoadManager;
    ASSERT_TRUE(SaveLoadManager::Save(data, "Velmo.dat", SaveLoadManager::DefaultFolderName));
}

void expectSame(const Written& got, const Written& alone, const std::string& who) {
    EXPECT_FALSE(alone.save.empty()) << who;
    EXPECT_FALSE(alone.analytics.empty()) << who;
    EXPECT_EQ(got.save, alone.save) << who << ": save file";
    EXPECT_EQ(got.preferences, alone.preferences) << who << ": preferences";
    EXPECT_EQ(got.analytics, alone.analytics) << who << ": analytics";
    EXPECT_EQ(got.frames, alone.frames) << who << ": frames played";
}

Written playAlone(uint64_t seed, int level) {
    TempFolder folder;
    startAt(folder, level);
    BotRun run(folder.path(), seed);
    for (int i = 0; i < kMaxFrames && !run.done(); ++i) run.advance();
    EXPECT_TRUE(run.done()) << "seed " << seed;
    const int frames = run.quit();
    return writtenIn(folder, frames);
}
}  // namespace

// Two sessions in one process, each with its own data folder, stepped in turn frame by frame:
// each plays, saves and reports exactly as it does alone. Anything the two shared (a data
// folder, a layer table, an event list, a registered manager, a pool registry) would show as a
// difference in what they write.
TEST(SideBySideSessions, EachPlaysAndSavesAsItDoesAlone) {
    const Written aloneFirst = playAlone(3, 1);
    const Written aloneSecond = playAlone(11, 4);
    ASSERT_NE(aloneFirst.save, aloneSecond.save) << "the two runs must leave different records";
    ASSERT_NE(aloneFirst.frames, aloneSecond.frames);

    TempFolder firstFolder, secondFolder;
    startAt(firstFolder, 1);
    startAt(secondFolder, 4);
    int firstFrames = 0, secondFrames = 0;
    {
        BotRun first(firstFolder.path(), 3);
        BotRun second(secondFolder.path(), 11);
        for (int i = 0; i < kMaxFrames && !(first.done() && second.done()); ++i) {
            if (!first.done()) first.advance();
            if (!second.done()) second.advance();
        }
        ASSERT_TRUE(first.done() && second.done());
        firstFrames = first.quit();
        secondFrames = second.quit();
    }
    expectSame(writtenIn(firstFolder, firstFrames), aloneFirst, "first session");
    expectSame(writtenIn(secondFolder, secondFrames), aloneSecond, "second session");
}
