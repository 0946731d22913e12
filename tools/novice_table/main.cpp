// Measures how a new player fares: the novice (or, with --bot, the herding bot) plays each level
// from a save at that level, once per seed in a fresh data folder, and the share of seeds won is
// printed per level. It prints
// one line per level as soon as that level is done, so a long run can be watched.
#include <stdlib.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/bot/herding_bot.h"
#include "app/bot/novice_player.h"
#include "app/session/game_session.h"
#include "framework/managers/game_data.h"
#include "framework/managers/helpers/save_load_manager.h"
#include "game/level/flow/level_manager.h"
#include "platform/core/scene.h"
#include "platform/storage/data_folder.h"

using VelmoEngine::Scripts::Managers::GameData;
using VelmoEngine::Scripts::Managers::Helpers::SaveLoadManager;

namespace {
// The save file the game's data manager reads.
constexpr const char* kSaveFile = "Velmo.dat";

struct Play {
    bool ok = false;
    LevelResult result;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "herding-novice-XXXXXX").string();
        if (const char* made = mkdtemp(pattern.data())) _path = made;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!_path.empty()) std::filesystem::remove_all(_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

Play playFromSave(const std::string& assetDir, int level, uint64_t seed, bool bot, bool sharp,
                  int warmLevels) {
    Play play;
    ScratchFolder data;
    if (data.path().empty()) {
        std::printf("novice table: cannot make a temporary data folder\n");
        return play;
    }
    // The session reads the save from its data folder as it starts; a scene of its own writes it.
    {
        Scene writer;
        DataFolder::of(writer).setPath(data.path());
        GameData saved;
        saved.Level = std::max(1, level - warmLevels);
        if (!SaveLoadManager::Save(saved, kSaveFile, SaveLoadManager::DefaultFolderName)) return play;
    }

    SessionOptions options;
    options.assetDir = assetDir;
    options.dataDir = data.path();
    options.seed = seed;
    GameSession session(options);
    if (!session.field().errors.empty()) {
        std::printf("novice table: %s\n", session.field().errors.front().c_str());
        return play;
    }
    // The seed the game itself gives the novice on the first level of a run.
    NovicePlayer::Settings settings;
    if (sharp) {
        settings.perceptionDelay = 0;
        settings.liftFor = 0;
        settings.hand.aimDeviationDegrees = 0;
        settings.hand.minReachShare = 1;
    }
    NovicePlayer novice(session.scene(), seed * 1000, settings, &session);
    // The levels before the measured one, played by the bot in the same session, so that the
    // measured level starts from what a player's run leaves (pools, random draws).
    for (int tries = 0; tries < 4 * warmLevels; ++tries) {
        const int current = session.field().levelManager->CurrentLevel();
        if (current >= level) break;
        // A fresh bot each level, as the headless runner plays a run.
        HerdingBot warmBot(session.scene(), &session);
        session.playLevel([&](GameSession&) { warmBot.step(); });
    }
    HerdingBot herdingBot(session.scene(), &session);
    play.result = session.playLevel([&](GameSession&) {
        if (bot)
            herdingBot.step();
        else
            novice.step();
    });
    play.ok = play.result.level == level;
    if (!play.ok)
        std::printf("novice table: a save at level %d started level %d\n", level, play.result.level);
    return play;
}
}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"herding_novice_table: the novice's win rate per level"};
    int seeds = 40;
    int first = 1;
    int last = 20;
    std::string assetDir = HERDING_ASSET_DIR;
    bool bot = false;
    bool each = false;
    bool sharp = false;
    int warm = 0;
    app.add_flag("--bot", bot, "let the herding bot play instead, for comparison");
    app.add_flag("--sharp", sharp,
                 "the novice's plan played without its delay, aiming error or finger lifts");
    app.add_option("--warm", warm, "levels the bot plays before each measured one, in the same run")
        ->check(CLI::Range(0, 100));
    app.add_flag("--each", each, "also print every play: level, seed, won or lost, seconds played");
    app.add_option("--seeds", seeds, "seeds 1..N per level")->check(CLI::Range(1, 10000));
    app.add_option("--from", first, "first level")->check(CLI::Range(1, 10000));
    app.add_option("--to", last, "last level")->check(CLI::Range(1, 10000));
    app.add_option("--asset-dir", assetDir, "folder of levels/, config/, meshes/ and sounds/");
    CLI11_PARSE(app, argc, argv);

    int failed = 0;
    for (int level = first; level <= last; ++level) {
        int won = 0;
        double wonSeconds = 0;
        // The slowest win: how much room the level's timer leaves the unluckiest seed.
        double slowestWin = 0;
        // Sheep delivered, won or lost: how near the losses came.
        double score = 0;
        for (int seed = 1; seed <= seeds; ++seed) {
            const Play play = playFromSave(assetDir, level, static_cast<uint64_t>(seed), bot, sharp, warm);
            if (!play.ok) {
                ++failed;
                continue;
            }
            score += play.result.score;
            if (each)
                std::printf("play level %d seed %d: %s in %.1f s, score %d\n", level, seed,
                            play.result.won ? "won" : "lost", play.result.playSeconds, play.result.score);
            if (!play.result.won) continue;
            ++won;
            wonSeconds += play.result.playSeconds;
            slowestWin = std::max(slowestWin, play.result.playSeconds);
        }
        std::printf(
            "level %2d: won %3d of %3d seeds (%3.0f %%), %5.1f s on average when won, slowest %5.1f s, "
            "score %4.1f\n",
            level, won, seeds, 100.0 * won / seeds, won > 0 ? wonSeconds / won : 0.0, slowestWin,
            score / seeds);
        std::fflush(stdout);
    }
    return failed > 0 ? 1 : 0;
}
