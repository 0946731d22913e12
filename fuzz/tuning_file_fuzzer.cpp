// The tuning file: whatever it holds, every value the field is built from stays finite and in range.
#include <cmath>

#include "fuzz_support.h"
#include "game/level/records/game_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog quiet;
    const GameConfig::Result result = GameConfig::parse(bytesOf(data, size), "game.json");
    const GameConfig& c = result.config;
    // The field builder dresses the sheep template and the pen figures in the first colour, so
    // even a broken file must leave one.
    FUZZ_CHECK(!c.colors.empty());
    // Checked on its own, because an infinite spacing or level time would pass the comparisons
    // further down.
    for (const float v :
         {c.fieldHalfWidth,   c.fieldBottom,      c.fieldTop,        c.fenceSpacing,    c.dogSpeed,
          c.sheepCruiseSpeed, c.sheepEscapeSpeed, c.sheepSmoothTime, c.sheepRadius,     c.wolfEscapeSpeed,
          c.wolfRadius,       c.neighborRadius,   c.cohesionWeight,  c.alignmentWeight, c.avoidanceWeight,
          c.avoidanceRadius,  c.escapeWeight,     c.stayInWeight,    c.stayInBoundX,    c.stayInBoundZ,
          c.stayInSmoothness, c.levelTime})
        FUZZ_CHECK(std::isfinite(v));
    FUZZ_CHECK(c.fieldBottom < c.fieldTop);
    // Strictly positive: the fence step divides the length of each line by this spacing.
    FUZZ_CHECK(c.fenceSpacing > 0 && c.levelTime > 0);
    FUZZ_CHECK(c.initialObjectCount >= 0);
    return 0;
}
