#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/random.h"
#include "platform/navigation/walk_grid.h"

namespace {
constexpr float kSheepRadius = 0.5f;
constexpr float kFence = 0.1f;

FootprintRect alongX(float z, float x0, float x1) {
    return FootprintRect{{(x0 + x1) * 0.5f, z}, {(x1 - x0) * 0.5f, kFence}, 0};
}

FootprintRect alongZ(float x, float z0, float z1) {
    return FootprintRect{{x, (z0 + z1) * 0.5f}, {kFence, (z1 - z0) * 0.5f}, 0};
}

// The 50 x 50 field: ground, four fence lines, three pens past the top line reached through
// openings in it, and a fence across the middle with one gap (x 8..12).
WalkGrid::Builder fieldBuilder() {
    WalkGrid::Builder b;
    b.setCellSize(0.25f).setAgentRadius(kSheepRadius);
    b.addWalkable(FootprintRect{{0, 0}, {25, 25}, 0});
    b.addObstacle(alongZ(-24.5f, -24.5f, 24.5f)).addObstacle(alongZ(24.5f, -24.5f, 24.5f));
    b.addObstacle(alongX(-24.5f, -24.5f, 24.5f));
    const float pens[] = {-12, 0, 12};
    float x = -24.5f;
    for (const float pen : pens) {
        b.addWalkable(FootprintRect{{pen, 27}, {3, 3}, 0});
        b.addObstacle(alongZ(pen - 3, 24, 30))
            .addObstacle(alongZ(pen + 3, 24, 30))
            .addObstacle(alongX(30, pen - 3, pen + 3));
        b.addObstacle(alongX(24.5f, x, pen - 1.5f));
        x = pen + 1.5f;
    }
    b.addObstacle(alongX(24.5f, x, 24.5f));
    b.addObstacle(alongX(0, -24.5f, 8)).addObstacle(alongX(0, 12, 24.5f));
    return b;
}

void BM_BuildField(benchmark::State& state) {
    const WalkGrid::Builder b = fieldBuilder();
    for (auto _ : state) {
        WalkGrid grid = b.build();
        benchmark::DoNotOptimize(grid.walkableCellCount());
    }
}
BENCHMARK(BM_BuildField)->Unit(benchmark::kMicrosecond);

// What a surface rebuilt at every level start costs once its grid's buffers exist.
void BM_RebuildFieldInPlace(benchmark::State& state) {
    const WalkGrid::Builder b = fieldBuilder();
    WalkGrid grid = b.build();
    for (auto _ : state) {
        b.buildInto(grid);
        benchmark::DoNotOptimize(grid.walkableCellCount());
    }
}
BENCHMARK(BM_RebuildFieldInPlace)->Unit(benchmark::kMicrosecond);

std::vector<Vec2> randomPoints(int count, float lo, float hi, uint64_t seed) {
    Random rng(seed);
    std::vector<Vec2> points;
    for (int i = 0; i < count; ++i) points.emplace_back(rng.rangeFloat(lo, hi), rng.rangeFloat(lo, hi + 6));
    return points;
}

// 1000 points over the field and a little beyond it: most are walkable and return at once.
void BM_NearestWalkable1000Mixed(benchmark::State& state) {
    const WalkGrid grid = fieldBuilder().build();
    const std::vector<Vec2> points = randomPoints(1000, -27, 27, 5);
    for (auto _ : state)
        for (const Vec2& p : points) benchmark::DoNotOptimize(grid.nearestWalkable(p));
    state.SetItemsProcessed(state.iterations() * int64_t(points.size()));
}
BENCHMARK(BM_NearestWalkable1000Mixed)->Unit(benchmark::kMicrosecond);

// 1000 points just pushed into the fences' grown bands, as after an agent's direct move.
void BM_NearestWalkable1000PushedIntoFences(benchmark::State& state) {
    const WalkGrid grid = fieldBuilder().build();
    Random rng(6);
    std::vector<Vec2> points;
    while (points.size() < 1000) {
        const float along = rng.rangeFloat(-24, 24), across = rng.rangeFloat(-0.6f, 0.6f);
        const Vec2 candidates[] = {
            {along, across}, {along, -24.5f + across}, {-24.5f + across, along}, {24.5f + across, along}};
        const Vec2 p = candidates[rng.rangeInt(0, 4)];
        if (!grid.isWalkable(p)) points.push_back(p);
    }
    for (auto _ : state)
        for (const Vec2& p : points) benchmark::DoNotOptimize(grid.nearestWalkable(p));
    state.SetItemsProcessed(state.iterations() * int64_t(points.size()));
}
BENCHMARK(BM_NearestWalkable1000PushedIntoFences)->Unit(benchmark::kMicrosecond);

// 1000 destinations off the field, up to 5 units beyond its edges: the ring search goes far.
void BM_NearestWalkable1000OffTheField(benchmark::State& state) {
    const WalkGrid grid = fieldBuilder().build();
    std::vector<Vec2> points;
    for (const Vec2& p : randomPoints(20000, -30, 30, 9))
        if (!grid.isWalkable(p) && std::max(std::abs(p.x), std::abs(p.y)) > 25 && points.size() < 1000)
            points.push_back(p);
    for (auto _ : state)
        for (const Vec2& p : points) benchmark::DoNotOptimize(grid.nearestWalkable(p));
    state.SetItemsProcessed(state.iterations() * int64_t(points.size()));
}
BENCHMARK(BM_NearestWalkable1000OffTheField)->Unit(benchmark::kMicrosecond);

// The per-frame check of a full field of agents.
void BM_IsWalkable10000(benchmark::State& state) {
    const WalkGrid grid = fieldBuilder().build();
    const std::vector<Vec2> points = randomPoints(10000, -27, 27, 8);
    for (auto _ : state)
        for (const Vec2& p : points) benchmark::DoNotOptimize(grid.isWalkable(p));
    state.SetItemsProcessed(state.iterations() * int64_t(points.size()));
}
BENCHMARK(BM_IsWalkable10000)->Unit(benchmark::kMicrosecond);

// From the bottom left to the top left: across the field and round the end of the middle fence.
void BM_LongPathAroundFenceGap(benchmark::State& state) {
    WalkGrid grid = fieldBuilder().build();
    std::vector<Vec2> path;
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid.findPath({-22, -22}, {-22, 22}, path));
        benchmark::ClobberMemory();
    }
    state.counters["corners"] = double(path.size());
}
BENCHMARK(BM_LongPathAroundFenceGap)->Unit(benchmark::kMicrosecond);

// The same way without the string pulling, to see what each half costs.
void BM_LongCellPathAroundFenceGap(benchmark::State& state) {
    WalkGrid grid = fieldBuilder().build();
    std::vector<WalkGrid::Cell> cells;
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid.findCellPath({-22, -22}, {-22, 22}, cells));
        benchmark::ClobberMemory();
    }
    state.counters["cells"] = double(cells.size());
}
BENCHMARK(BM_LongCellPathAroundFenceGap)->Unit(benchmark::kMicrosecond);

// Into a pen from the far side of the field: through the gap and an opening in the top line.
void BM_PathIntoPen(benchmark::State& state) {
    WalkGrid grid = fieldBuilder().build();
    std::vector<Vec2> path;
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid.findPath({-20, -20}, {-12, 28}, path));
        benchmark::ClobberMemory();
    }
    state.counters["corners"] = double(path.size());
}
BENCHMARK(BM_PathIntoPen)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
