// The level file: every record it lets through is one the game can play.
#include <set>

#include "fuzz_support.h"
#include "game/level/records/content_limits.h"
#include "game/level/records/level_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog quiet;
    const LevelFile::Result result = LevelFile::parse(bytesOf(data, size), "levels.json");
    // A rejected file must give no levels and exactly one error. For a file that is not rejected,
    // the number of errors is left open.
    FUZZ_CHECK(!result.fileRejected || result.levels.empty());
    FUZZ_CHECK(!result.fileRejected || result.errors.size() == 1);
    std::set<int> numbers;
    for (const LevelData& level : result.levels) {
        FUZZ_CHECK(level.Level >= 1 && level.Level <= ContentLimits::kMaxLevelNumber);
        // insert reports false for a number already in the set, so two levels with the same number
        // fail here.
        FUZZ_CHECK(numbers.insert(level.Level).second);
        FUZZ_CHECK(level.Timer >= 0 && level.Timer <= ContentLimits::kMaxTimerSeconds);
        int agents = 0;
        for (const FlockSettings& flock : level.Flocks) {
            // Each range is asked in the positive form, which a NaN could not meet.
            FUZZ_CHECK(flock.MaxAgentCount >= 0 && flock.MaxAgentCount <= ContentLimits::kMaxAgentsPerFlock);
            FUZZ_CHECK(flock.Noise >= 0 && flock.Noise <= ContentLimits::kMaxNoise);
            FUZZ_CHECK(flock.MeshScale >= 0 && flock.MeshScale <= ContentLimits::kMaxMeshScale);
            FUZZ_CHECK(flock.MeshTreshold >= 0 && flock.MeshTreshold <= ContentLimits::kMaxMeshTreshold);
            FUZZ_CHECK(flock.ColorIndex >= 0 && flock.ColorIndex <= ContentLimits::kMaxColorIndex);
            // Flocks within their own limit can still exceed the level's together, so the counts
            // are summed; none is negative by now, so none can offset another.
            agents += flock.MaxAgentCount;
        }
        FUZZ_CHECK(agents <= ContentLimits::kMaxAgentsPerLevel);
    }
    return 0;
}
