// One frame of a busy level drawn headless at a phone's 540x960, as the headless pictures draw
// it: the field's instance batches and the UI, into the offscreen target, waited for with
// glFinish (the read-back is left out). The level is played by the herding bot for a few
// seconds first, so the animals are out on the field, the gates and coins still there and the
// HUD counting.
//
// Mesa's software rasteriser runs on one thread here unless LP_NUM_THREADS says otherwise: a
// low-end phone's GPU pays for every fragment as one llvmpipe thread does, and one thread
// keeps the figure steady on a machine that others share.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "allocation_counter.h"
#include "app/bot/herding_bot.h"
#include "app/render/gl_renderer.h"
#include "app/render/gl_window.h"
#include "app/session/game_session.h"
#include "app/session/level_run.h"
#include "framework/managers/game_data.h"
#include "framework/managers/helpers/save_load_manager.h"
#include "platform/core/scene.h"
#include "platform/storage/data_folder.h"

// Every heap allocation of our code passes here (Mesa's own go to malloc), so a frame's count
// can be read off.
namespace {
using VelmoEngine::Scripts::Managers::GameData;
using VelmoEngine::Scripts::Managers::Helpers::SaveLoadManager;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

std::string freshDataFolder() {
    const auto path = std::filesystem::temp_directory_path() / "herding-render-bench";
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path.string();
}

void saveLevel(const std::string& data, int level) {
    // The save is written through a scene of its own, for the data folder it names.
    Scene writer;
    DataFolder::of(writer).setPath(data);
    GameData saved;
    saved.Level = level;
    SaveLoadManager::Save(saved, "Velmo.dat", SaveLoadManager::DefaultFolderName);
}

// The level started from the menu as a player starts it, then played by the bot for `seconds`.
bool playInto(GameSession& session, double seconds) {
    HerdingBot bot(session.scene(), &session);
    LevelRun run(session, [&](GameSession&) { bot.step(); });
    double played = 0;
    while (played < seconds && run.step())
        if (session.inState("GameInProgress")) played += session.options().frameTime;
    return session.inState("GameInProgress");
}

void BM_DrawBusyFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const double seconds = static_cast<double>(state.range(1));
    GlWindow window;
    GlWindow::Options shape;
    shape.width = kWidth;
    shape.height = kHeight;
    shape.visible = false;
    shape.resizable = false;
    std::string error;
    if (!window.open(shape, error)) return state.SkipWithError(("no GL ES 3 context: " + error).c_str());
    GlRenderer renderer;
    if (!renderer.init(error)) return state.SkipWithError(("the renderer cannot start: " + error).c_str());

    const std::string data = freshDataFolder();
    saveLevel(data, level);
    SessionOptions options;
    options.assetDir = HERDING_ASSET_DIR;
    options.dataDir = data;
    options.seed = 1;
    auto session = std::make_unique<GameSession>(options);
    if (!playInto(*session, seconds)) return state.SkipWithError("the level is not in play at that time");

    // The UI is laid out through the scene, as inside its own frame.
    Scene::Scope scope(session->scene());
    // Two frames first: buffers grow and shader variants are compiled once.
    for (int i = 0; i < 2; ++i) renderer.drawOffscreen(session->scene(), kWidth, kHeight);
    glFinish();
    for (auto _ : state) {
        renderer.drawOffscreen(session->scene(), kWidth, kHeight);
        glFinish();
    }
    state.counters["draw_calls"] = static_cast<double>(renderer.lastDrawCalls());
    state.counters["instances"] = static_cast<double>(renderer.lastInstances());
    // Counted apart from the timed loop, which allocates for the benchmark's own books.
    constexpr int kCounted = 10;
    const size_t allocationsBefore = heapAllocations();
    for (int i = 0; i < kCounted; ++i) renderer.drawOffscreen(session->scene(), kWidth, kHeight);
    glFinish();
    state.counters["allocs_per_frame"] =
        static_cast<double>(heapAllocations() - allocationsBefore) / kCounted;
    session.reset();
    std::filesystem::remove_all(data);
}

}  // namespace

BENCHMARK(BM_DrawBusyFrame)
    ->ArgNames({"level", "seconds"})
    ->Args({14, 8})
    ->Args({20, 6})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    // Before any GL context is made: Mesa reads it when it starts.
    setenv("LP_NUM_THREADS", "1", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
