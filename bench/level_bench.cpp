// A whole level simulated headless as the executable plays it: the field built from the game's
// assets, the saved level 5, the herding bot on the pointer, fixed 1/60 s frames, until the
// level is won or lost. The counter says how much faster than real time that is.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/bot/herding_bot.h"
#include "app/session/game_session.h"
#include "framework/managers/game_data.h"
#include "framework/managers/helpers/save_load_manager.h"
#include "platform/core/scene.h"
#include "platform/storage/data_folder.h"

namespace {

using VelmoEngine::Scripts::Managers::GameData;
using VelmoEngine::Scripts::Managers::Helpers::SaveLoadManager;

std::string freshDataFolder() {
    const auto path = std::filesystem::temp_directory_path() / "herding-level-bench";
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path.string();
}

void BM_PlayLevelWithTheBot(benchmark::State& state, bool withBot) {
    const int level = static_cast<int>(state.range(0));
    const std::string data = freshDataFolder();
    double simulated = 0;
    int won = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // The save is written through a scene of its own, for the data folder it names.
            Scene writer;
            DataFolder::of(writer).setPath(data);
            GameData saved;
            saved.Level = level;
            SaveLoadManager::Save(saved, "Velmo.dat", SaveLoadManager::DefaultFolderName);
        }
        SessionOptions options;
        options.assetDir = HERDING_ASSET_DIR;
        options.dataDir = data;
        options.seed = 5;
        auto session = std::make_unique<GameSession>(options);
        HerdingBot bot(session->scene());
        const std::function<void(GameSession&)> player = [&](GameSession&) {
            if (withBot) bot.step();
        };
        state.ResumeTiming();

        const LevelResult r = session->playLevel(player);

        state.PauseTiming();
        simulated += r.playSeconds;
        won += r.won ? 1 : 0;
        session.reset();
        state.ResumeTiming();
    }
    state.counters["game_seconds"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
    state.counters["won"] = benchmark::Counter(won, benchmark::Counter::kAvgIterations);
    // Game seconds per wall second of the timed part: the speed-up over real time.
    state.counters["x_real_time"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    std::filesystem::remove_all(data);
}

}  // namespace

BENCHMARK_CAPTURE(BM_PlayLevelWithTheBot, bot, true)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PlayLevelWithTheBot, nobody, false)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
