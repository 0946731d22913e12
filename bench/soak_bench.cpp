// A long headless session: one process, one game session, the herding bot playing level after
// level as the executable does. It measures the resident memory of the process after each level:
// once the pools, caches and assets are warm (level 100), nothing the game keeps per frame, per
// call or per level may make it grow. The counters are the resident size at level 100 and the
// most it rose above that afterwards, in kB; the run fails when that rise passes 1 MB.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/bot/herding_bot.h"
#include "app/session/game_session.h"
#include "platform/core/log.h"

namespace {

constexpr int kWarmLevels = 100;
constexpr long kAllowedGrowthKb = 1024;
constexpr int kProgressEvery = 500;

// Resident set of this process in kB, from the second field of /proc/self/statm (pages).
long residentKb() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    long size = 0;
    long resident = 0;
    const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
    std::fclose(statm);
    if (read != 2) return -1;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes the C heap has handed out and not had back: unlike the resident size, it moves only
// with what the program holds, so it tells growth from heap fragmentation.
long heapInUseKb() {
    return static_cast<long>(mallinfo2().uordblks / 1024);
}

// A folder of its own, so two runs at once do not share a save file.
std::string freshDataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "herding-soak-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

void BM_SoakPlayLevelsInOneSession(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    const std::string data = freshDataFolder();
    // Lines a long run logs (a wolf's catch, a missing record) must not be what we measure.
    Log::setPrintThreshold(LogLevel::Error);
    long atWarm = 0;
    long maxAfter = 0;
    long heapAtWarm = 0;
    long heapMaxAfter = 0;
    int won = 0;
    int lastLevel = 0;
    for (auto _ : state) {
        SessionOptions options;
        options.assetDir = HERDING_ASSET_DIR;
        options.dataDir = data;
        options.seed = 1;
        GameSession session(options);
        for (int i = 1; i <= levels; ++i) {
            // A fresh bot each level, as the executable makes one.
            HerdingBot bot(session.scene());
            const std::function<void(GameSession&)> player = [&](GameSession&) { bot.step(); };
            const LevelResult r = session.playLevel(player);
            won += r.won ? 1 : 0;
            lastLevel = r.level;
            const long rss = residentKb();
            const long heap = heapInUseKb();
            if (i == kWarmLevels) {
                atWarm = rss;
                heapAtWarm = heap;
            }
            if (i > kWarmLevels) {
                maxAfter = std::max(maxAfter, rss);
                heapMaxAfter = std::max(heapMaxAfter, heap);
            }
            // A run takes minutes; the progress goes where the benchmark table does not.
            if (i % kProgressEvery == 0)
                std::fprintf(stderr, "soak: level %d played, %ld kB resident, %ld kB heap in use\n", i, rss,
                             heap);
        }
        session.quit();
    }
    const long growth = levels > kWarmLevels ? std::max(0L, maxAfter - atWarm) : 0;
    state.counters["levels"] = levels;
    state.counters["won"] = won;
    state.counters["last_level"] = lastLevel;
    state.counters["rss_at_100_kB"] = static_cast<double>(atWarm);
    state.counters["growth_after_100_kB"] = static_cast<double>(growth);
    state.counters["heap_growth_after_100_kB"] = static_cast<double>(std::max(0L, heapMaxAfter - heapAtWarm));
    if (growth > kAllowedGrowthKb)
        state.SkipWithError(
            ("resident memory grew by " + std::to_string(growth) + " kB after level 100").c_str());
    std::filesystem::remove_all(data);
}

}  // namespace

// 5,000 levels take minutes: one iteration is the measurement.
BENCHMARK(BM_SoakPlayLevelsInOneSession)->Arg(5000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
