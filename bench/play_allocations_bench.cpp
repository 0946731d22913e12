// Whole levels played headless with the bot, as the executable plays them, counting the heap
// allocations of every frame of play. Side by side: a plain level (the saved level 5) and record
// 21 in the video mode, whose adding gates grow its herd to about 210 sheep; each as the first
// play of a session (cold: the pools grow as the level needs more clones than they hold) and as
// the play that follows (warm: the video mode plays record 21 again; after the won level 5 comes
// level 6). The counters say how much faster than real time the play runs, how many allocations
// a frame makes on average and how many of its frames make any, and how many agents (steered or
// delivered) were out of the pools when the level was won.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "allocation_counter.h"
#include "app/bot/herding_bot.h"
#include "app/session/game_session.h"
#include "framework/managers/game_data.h"
#include "framework/managers/helpers/save_load_manager.h"
#include "game/flock/flock_agent.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/storage/data_folder.h"

namespace {

using VelmoEngine::Scripts::Managers::GameData;
using VelmoEngine::Scripts::Managers::Helpers::SaveLoadManager;

std::string freshDataFolder(int level) {
    const auto path = std::filesystem::temp_directory_path() / "herding-play-allocations-bench";
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    // The save is written through a scene of its own, for the data folder it names.
    Scene writer;
    DataFolder::of(writer).setPath(path.string());
    GameData saved;
    saved.Level = level;
    SaveLoadManager::Save(saved, "Velmo.dat", SaveLoadManager::DefaultFolderName);
    return path.string();
}

// The sheep and wolves out of the pools: active agents, steered or delivered.
size_t agentsOut(Scene& scene) {
    static std::vector<FlockAgent*> agents;
    agents.clear();
    scene.findObjectsOfType(agents);
    return static_cast<size_t>(std::count_if(
        agents.begin(), agents.end(), [](const FlockAgent* a) { return a->node().activeInHierarchy(); }));
}

// Arguments: the saved level, 1 for the video mode, and which play of the session is measured.
void BM_PlayWithTheBot(benchmark::State& state) {
    Log::setPrintThreshold(LogLevel::Error);
    const int level = static_cast<int>(state.range(0));
    const bool video = state.range(1) != 0;
    const int measured = static_cast<int>(state.range(2));
    double simulated = 0;
    size_t frames = 0, allocations = 0, allocatingFrames = 0, atWin = 0;
    int won = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string data = freshDataFolder(level);
        SessionOptions options;
        options.assetDir = HERDING_ASSET_DIR;
        options.dataDir = data;
        options.seed = 5;
        options.videoMode = video;
        auto session = std::make_unique<GameSession>(options);
        for (int play = 1; play < measured; ++play) {
            // A fresh bot each level, as the executable makes one.
            HerdingBot warmUp(session->scene(), session.get());
            session->playLevel([&](GameSession&) { warmUp.step(); });
        }
        HerdingBot bot(session->scene(), session.get());
        size_t before = heapAllocations();
        bool counted = false;
        session->setRender([&] {
            const size_t made = heapAllocations() - before;
            allocations += made;
            allocatingFrames += made > 0 ? 1 : 0;

            ++frames;
            // Once, in the first frame of the win: a scan of the scene every frame would weigh
            // on the timed play.
            if (!counted && session->inState("Win")) {
                atWin = std::max(atWin, agentsOut(session->scene()));
                counted = true;
            }
            before = heapAllocations();
        });
        state.ResumeTiming();

        const LevelResult r = session->playLevel([&](GameSession&) { bot.step(); });

        state.PauseTiming();
        session->setRender({});
        simulated += r.playSeconds;
        won += r.won ? 1 : 0;
        session.reset();
        std::filesystem::remove_all(data);
        state.ResumeTiming();
    }
    state.counters["game_seconds"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
    state.counters["won"] = benchmark::Counter(won, benchmark::Counter::kAvgIterations);
    state.counters["x_real_time"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["allocating_frames_share"] =
        frames > 0 ? static_cast<double>(allocatingFrames) / static_cast<double>(frames) : 0.0;
    state.counters["agents_at_win"] = static_cast<double>(atWin);
}

}  // namespace

BENCHMARK(BM_PlayWithTheBot)
    ->ArgNames({"level", "video", "play"})
    ->Args({5, 0, 1})
    ->Args({5, 0, 2})
    ->Args({1, 1, 1})
    ->Args({1, 1, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

BENCHMARK_MAIN();
