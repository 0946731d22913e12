#include "platform/navigation/walk_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/random.h"

namespace {
constexpr float kSheepRadius = 0.5f;
constexpr float kFenceHalfThickness = 0.1f;
constexpr float kGapLo = 8.0f;
constexpr float kGapHi = 12.0f;

FootprintRect fenceAlongX(float z, float x0, float x1) {
    return FootprintRect{{(x0 + x1) * 0.5f, z}, {(x1 - x0) * 0.5f, kFenceHalfThickness}, 0};
}

FootprintRect fenceAlongZ(float x, float z0, float z1) {
    return FootprintRect{{x, (z0 + z1) * 0.5f}, {kFenceHalfThickness, (z1 - z0) * 0.5f}, 0};
}

const FootprintRect kGround{{0, 0}, {25, 25}, 0};
const FootprintRect kLeftFence = fenceAlongZ(-24.5f, -24.5f, 24.5f);
const FootprintRect kRightFence = fenceAlongZ(24.5f, -24.5f, 24.5f);
const FootprintRect kBottomFence = fenceAlongX(-24.5f, -24.5f, 24.5f);
const FootprintRect kTopFence = fenceAlongX(24.5f, -24.5f, 24.5f);
// A fence across the middle of the field, open between kGapLo and kGapHi.
const FootprintRect kMiddleLeft = fenceAlongX(0, -24.5f, kGapLo);
const FootprintRect kMiddleRight = fenceAlongX(0, kGapHi, 24.5f);
const FootprintRect kGapPlank = fenceAlongX(0, kGapLo, kGapHi);

enum class Middle { None, WithGap, Closed };

WalkGrid::Builder fieldBuilder(Middle middle) {
    WalkGrid::Builder b;
    b.setAgentRadius(kSheepRadius);
    b.addWalkable(kGround);
    for (const FootprintRect& f : {kLeftFence, kRightFence, kBottomFence, kTopFence}) b.addObstacle(f);
    if (middle != Middle::None) b.addObstacle(kMiddleLeft).addObstacle(kMiddleRight);
    if (middle == Middle::Closed) b.addObstacle(kGapPlank);
    return b;
}

float polylineLength(const std::vector<Vec2>& path) {
    float total = 0;
    for (size_t i = 1; i < path.size(); ++i) total += glm::length(path[i] - path[i - 1]);
    return total;
}

void expectEverySegmentWalkable(const WalkGrid& grid, const std::vector<Vec2>& path) {
    for (size_t i = 1; i < path.size(); ++i)
        EXPECT_TRUE(grid.lineWalkable(path[i - 1], path[i]))
            << "segment " << i << " (" << path[i - 1].x << "," << path[i - 1].y << ") -> (" << path[i].x
            << "," << path[i].y << ")";
}

// A square of unit cells, `size` on a side, with the listed cells blocked: each by an obstacle
// point at its centre and an agent radius of 0.
WalkGrid gridWithBlockedCells(int size, const std::vector<WalkGrid::Cell>& blocked) {
    WalkGrid::Builder b;
    b.setCellSize(1.0f).setAgentRadius(0.0f);
    b.addWalkable(FootprintRect{{size * 0.5f, size * 0.5f}, {size * 0.5f, size * 0.5f}, 0});
    for (const WalkGrid::Cell& c : blocked) b.addObstacle(FootprintRect{{c.x + 0.5f, c.z + 0.5f}, {0, 0}, 0});
    return b.build();
}
}  // namespace

TEST(WalkGridBuild, GridSpansTheUnionOfWalkableAreas) {
    WalkGrid::Builder b;
    b.setCellSize(0.5f);
    b.addWalkable(FootprintRect{{0, 0}, {2, 1}, 90});  // spans x -1..1, z -2..2 once turned
    b.addWalkable(FootprintRect{{2.5f, 0}, {0.5f, 0.5f}, 0});
    const WalkGrid grid = b.build();
    EXPECT_FLOAT_EQ(grid.origin().x, -1);
    EXPECT_FLOAT_EQ(grid.origin().y, -2);
    EXPECT_EQ(grid.width(), 8);
    EXPECT_EQ(grid.height(), 8);
    EXPECT_FLOAT_EQ(grid.cellSize(), 0.5f);
    // The gap between the two areas (x 1..2) is inside the bounds but not walkable.
    EXPECT_TRUE(grid.isWalkable({0.2f, 1.9f}));
    EXPECT_FALSE(grid.isWalkable({1.5f, 0}));
    EXPECT_TRUE(grid.isWalkable({2.6f, 0.1f}));
    EXPECT_FALSE(grid.isWalkable({2.6f, 1.2f}));
    int counted = 0;
    grid.forEachCell([&](int x, int z, bool walkable) {
        EXPECT_EQ(walkable, grid.isWalkable(grid.cellCenter(x, z)));
        counted += walkable ? 1 : 0;
    });
    EXPECT_EQ(counted, grid.walkableCellCount());
    EXPECT_EQ(counted, 4 * 8 + 2 * 2);
}

TEST(WalkGridBuild, ObstaclesGrowByExactDistanceNotByTheirBoundingBox) {
    // A diamond (a unit square turned 45 degrees) in the middle of a 4x4 grid of unit cells.
    // The four middle cell centres are sqrt(0.5) - 0.5 = 0.207 from its edges, although they sit
    // inside its grown bounding box.
    struct Case {
        float radius;
        bool middleWalkable;
    } cases[] = {{0.0f, true}, {0.1f, true}, {0.2f, true}, {0.21f, false}, {0.5f, false}};
    for (const Case& c : cases) {
        WalkGrid::Builder b;
        b.setCellSize(1).setAgentRadius(c.radius);
        b.addWalkable(FootprintRect{{2, 2}, {2, 2}, 0});
        b.addObstacle(FootprintRect{{2, 2}, {0.5f, 0.5f}, 45});
        const WalkGrid grid = b.build();
        for (const WalkGrid::Cell& m : {WalkGrid::Cell{1, 1}, {2, 1}, {1, 2}, {2, 2}})
            EXPECT_EQ(grid.cellWalkable(m.x, m.z), c.middleWalkable) << "radius " << c.radius;
        EXPECT_TRUE(grid.cellWalkable(0, 0));
    }
}

TEST(WalkGridBuild, BadInputIsReportedAndSkipped) {
    LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    WalkGrid::Builder b;
    b.setCellSize(0).setCellSize(nan).setAgentRadius(-1);
    EXPECT_FLOAT_EQ(b.cellSize(), WalkGrid::kDefaultCellSize);
    EXPECT_FLOAT_EQ(b.agentRadius(), 0);
    b.addWalkable(FootprintRect{{nan, 0}, {1, 1}, 0});
    b.addObstacle(FootprintRect{{0, 0}, {-1, 1}, 0});
    EXPECT_EQ(log.count(LogLevel::Error), 5);

    const WalkGrid empty = b.build();
    EXPECT_EQ(empty.width(), 0);
    EXPECT_EQ(empty.walkableCellCount(), 0);
    EXPECT_FALSE(empty.isWalkable({0, 0}));
    EXPECT_FALSE(empty.nearestWalkable({0, 0}).has_value());

    log.clear();
    b.addWalkable(FootprintRect{{0, 0}, {5000, 5000}, 0});
    WalkGrid huge = b.build();
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains("too many cells"));
    std::vector<Vec2> path{{1, 1}};
    EXPECT_FALSE(huge.findPath({0, 0}, {1, 1}, path));
    EXPECT_TRUE(path.empty());
}

TEST(WalkGridQuery, NonFiniteQueriesFindNothing) {
    WalkGrid grid = fieldBuilder(Middle::None).build();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Vec2& p : {Vec2(nan, 0), Vec2(0, inf), Vec2(-inf, nan)}) {
        EXPECT_FALSE(grid.isWalkable(p));
        EXPECT_FALSE(grid.nearestWalkable(p).has_value());
        EXPECT_FALSE(grid.lineWalkable(p, {0, 0}));
        std::vector<Vec2> path;
        EXPECT_FALSE(grid.findPath(p, {0, 0}, path));
    }
    // Far but finite points still come back to the field.
    const std::optional<Vec2> back = grid.nearestWalkable({1e30f, -1e30f});
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(grid.isWalkable(*back));
}

TEST(WalkGridQuery, LineWalkableTouchesEveryCellItCrosses) {
    // Cells (1, 2) and (2, 1) are blocked: the diagonal through the corner (2, 2) must not pass.
    const WalkGrid grid = gridWithBlockedCells(4, {{1, 2}, {2, 1}});
    struct Case {
        Vec2 a, b;
        bool walkable;
    } cases[] = {
        {{0.5f, 0.5f}, {3.5f, 0.5f}, true},   // along the bottom row
        {{0.5f, 0.5f}, {0.5f, 3.5f}, true},   // up the left column
        {{0.5f, 0.5f}, {3.5f, 3.5f}, false},  // exactly through the blocked diagonal corner
        {{3.5f, 3.5f}, {0.5f, 0.5f}, false},  // the same, walked backwards
        {{1.5f, 1.5f}, {2.5f, 2.5f}, false},  // corner to corner in one step
        {{0.5f, 0.5f}, {3.5f, 1.5f}, false},  // crosses (2, 1)
        {{0.2f, 0.9f}, {0.9f, 3.8f}, true},   // steep, stays in column 0
        {{0.5f, 0.5f}, {0.5f, 0.5f}, true},   // a point
        {{1.5f, 2.5f}, {1.5f, 3.5f}, false},  // starts on a blocked cell
        {{0.5f, 0.5f}, {4.5f, 0.5f}, false},  // ends outside the grid
        {{3.9f, 0.1f}, {0.1f, 0.1f}, true},   // backwards along the bottom row
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.lineWalkable(c.a, c.b), c.walkable)
            << "(" << c.a.x << "," << c.a.y << ") -> (" << c.b.x << "," << c.b.y << ")";
}

TEST(WalkGridQuery, CellPathNeverCutsABlockedCorner) {
    WalkGrid grid = gridWithBlockedCells(4, {{1, 2}, {2, 1}});
    std::vector<WalkGrid::Cell> cells;
    ASSERT_TRUE(grid.findCellPath({1.5f, 1.5f}, {2.5f, 2.5f}, cells));
    // Both side cells of the one diagonal step are blocked, so the way goes round the block.
    EXPECT_GT(cells.size(), 2u);
    for (size_t i = 1; i < cells.size(); ++i) {
        const int dx = cells[i].x - cells[i - 1].x, dz = cells[i].z - cells[i - 1].z;
        if (dx != 0 && dz != 0) {
            EXPECT_TRUE(grid.cellWalkable(cells[i - 1].x + dx, cells[i - 1].z));
            EXPECT_TRUE(grid.cellWalkable(cells[i - 1].x, cells[i - 1].z + dz));
        }
    }
    std::vector<Vec2> path;
    ASSERT_TRUE(grid.findPath({1.5f, 1.5f}, {2.5f, 2.5f}, path));
    expectEverySegmentWalkable(grid, path);
}

class WalkGridField : public ::testing::Test {
protected:
    static bool crossesMiddleInsideGap(const std::vector<Vec2>& path) {
        for (size_t i = 1; i < path.size(); ++i) {
            const Vec2 a = path[i - 1], b = path[i];
            if ((a.y < 0) == (b.y < 0)) continue;
            const float t = a.y / (a.y - b.y);
            const float x = a.x + (b.x - a.x) * t;
            if (x > kGapLo + kSheepRadius && x < kGapHi - kSheepRadius) return true;
        }
        return false;
    }
};

TEST_F(WalkGridField, PathGoesThroughTheGapAndFailsWhenItCloses) {
    WalkGrid open = fieldBuilder(Middle::WithGap).build();
    const Vec2 from(-20, -15), to(-18, 15);
    std::vector<Vec2> path;
    ASSERT_TRUE(open.findPath(from, to, path));
    ASSERT_GE(path.size(), 3u);
    EXPECT_TRUE(approxEqual(path.front(), from));
    EXPECT_TRUE(approxEqual(path.back(), to));
    expectEverySegmentWalkable(open, path);
    EXPECT_TRUE(crossesMiddleInsideGap(path));
    // Pulled straight: down to the gap's near corner, its far corner, and up again.
    EXPECT_LE(path.size(), 4u);
    // Between hugging the grown fence end and keeping a cell clear of it on both sides.
    auto via = [&](Vec2 a, Vec2 b) {
        return glm::length(a - from) + glm::length(b - a) + glm::length(to - b);
    };
    const float tightest = via(Vec2(kGapLo + kSheepRadius, 0), Vec2(kGapLo + kSheepRadius, 0));
    const float clearance = kSheepRadius + kFenceHalfThickness + open.cellSize();
    const float loosest = via(Vec2(kGapLo + clearance, -clearance), Vec2(kGapLo + clearance, clearance));
    EXPECT_GT(polylineLength(path), tightest);
    EXPECT_LT(polylineLength(path), loosest);

    WalkGrid closed = fieldBuilder(Middle::Closed).build();
    path.assign(3, Vec2(1, 1));
    EXPECT_FALSE(closed.findPath(from, to, path));
    EXPECT_TRUE(path.empty());
    std::vector<WalkGrid::Cell> cells{{1, 1}};
    EXPECT_FALSE(closed.findCellPath(from, to, cells));
    EXPECT_TRUE(cells.empty());
}

TEST_F(WalkGridField, PointPushedIntoAFenceReturnsToItsWalkableSide) {
    struct Case {
        const char* name;
        Vec2 pushed;
        FootprintRect fence;
        Vec2 walkableSide;  // direction from the fence's centre line to where the point belongs
    } cases[] = {
        {"left fence", {-24.55f, 3.3f}, kLeftFence, {1, 0}},
        {"right fence", {24.45f, -7.1f}, kRightFence, {-1, 0}},
        {"between right fence and ground edge", {24.9f, 0.4f}, kRightFence, {-1, 0}},
        {"bottom fence", {5.2f, -24.52f}, kBottomFence, {0, 1}},
        {"top fence", {-13.7f, 24.58f}, kTopFence, {0, -1}},
        {"middle fence from below", {-3.1f, -0.03f}, kMiddleLeft, {0, -1}},
        {"middle fence from above", {16.0f, 0.05f}, kMiddleRight, {0, 1}},
        {"grown band above the middle fence", {-10.0f, 0.45f}, kMiddleLeft, {0, 1}},
        {"fence corner", {24.5f, 24.5f}, kTopFence, {-1, -1}},
        {"off the ground beyond a corner", {31.0f, -28.0f}, kRightFence, {-1, 1}},
    };
    const WalkGrid grid = fieldBuilder(Middle::WithGap).build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(grid.isWalkable(c.pushed));
        const std::optional<Vec2> p = grid.nearestWalkable(c.pushed);
        ASSERT_TRUE(p.has_value());
        EXPECT_TRUE(grid.isWalkable(*p));
        for (const FootprintRect& f :
             {kLeftFence, kRightFence, kBottomFence, kTopFence, kMiddleLeft, kMiddleRight})
            EXPECT_GE(f.distanceTo(*p), kSheepRadius);
        EXPECT_GT(glm::dot(*p - c.fence.center, c.walkableSide) -
                      glm::dot(c.pushed - c.fence.center, c.walkableSide),
                  0.0f);
        // Snapping only gives up what the grid must: within a cell of the grown fence's edge.
        EXPECT_LT(c.fence.distanceTo(*p), kSheepRadius + grid.cellSize());
    }
}

TEST_F(WalkGridField, WalkablePointsStayWhereTheyAre) {
    const WalkGrid grid = fieldBuilder(Middle::WithGap).build();
    for (const Vec2& p : {Vec2(0, 0.7f), Vec2(-23.8f, -23.8f), Vec2(10, 0), Vec2(3.3f, -12.1f)}) {
        ASSERT_TRUE(grid.isWalkable(p)) << p.x << "," << p.y;
        EXPECT_EQ(grid.nearestWalkable(p), std::optional<Vec2>(p));
    }
}

TEST_F(WalkGridField, DestinationOffTheSurfaceEndsAtItsNearestWalkablePoint) {
    WalkGrid grid = fieldBuilder(Middle::WithGap).build();
    struct Case {
        Vec2 from, to;
    } cases[] = {
        {{-20, -15}, {40, 10}},    // beyond the right fence, on the far side of the middle fence
        {{0, -10}, {3, -0.05f}},   // inside the middle fence
        {{5, 5}, {5, 60}},         // far beyond the top
        {{-40, -40}, {-20, -20}},  // the start is off the surface too
    };
    for (const Case& c : cases) {
        std::vector<Vec2> path;
        ASSERT_TRUE(grid.findPath(c.from, c.to, path)) << c.to.x << "," << c.to.y;
        EXPECT_EQ(path.front(), *grid.nearestWalkable(c.from));
        EXPECT_EQ(path.back(), *grid.nearestWalkable(c.to));
        expectEverySegmentWalkable(grid, path);
    }
}

TEST_F(WalkGridField, RebuildingWithoutTheFenceLineOpensTheWay) {
    WalkGrid::Builder b = fieldBuilder(Middle::Closed);
    WalkGrid grid = b.build();
    std::vector<Vec2> path;
    const Vec2 from(-5, -10), to(-5, 10);
    EXPECT_FALSE(grid.findPath(from, to, path));

    b = fieldBuilder(Middle::None);
    b.buildInto(grid);
    ASSERT_TRUE(grid.findPath(from, to, path));
    EXPECT_EQ(path.size(), 2u);

    // And closing it again in place shuts it; the reused search buffers keep no stale way through.
    fieldBuilder(Middle::Closed).buildInto(grid);
    EXPECT_FALSE(grid.findPath(from, to, path));
    EXPECT_FALSE(grid.lineWalkable(from, to));
}

TEST_F(WalkGridField, OpenFieldPathIsOneStraightSegment) {
    WalkGrid grid = fieldBuilder(Middle::None).build();
    std::vector<Vec2> path;
    ASSERT_TRUE(grid.findPath({-20, -20}, {21, 17}, path));
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0], Vec2(-20, -20));
    EXPECT_EQ(path[1], Vec2(21, 17));
}

TEST(WalkGridBridge, IslandsJoinOnlyAcrossTheBridge) {
    // Two banks with water between them (x -2..2); the bridge is walkable ground like the banks.
    WalkGrid::Builder b;
    b.setAgentRadius(kSheepRadius);
    b.addWalkable(FootprintRect{{-6, 0}, {4, 6}, 0}).addWalkable(FootprintRect{{6, 0}, {4, 6}, 0});
    const Vec2 from(-6, -4), to(6, 4);
    WalkGrid banks = b.build();
    std::vector<Vec2> path;
    EXPECT_FALSE(banks.findPath(from, to, path));

    // A turned bridge, 3 wide, with rails along both sides.
    const FootprintRect bridge{{0, 1}, {1.5f, 3.5f}, 90};
    b.addWalkable(bridge);
    b.addObstacle(FootprintRect{bridge.toWorld({-1.5f, 0}), {0.1f, 3.5f}, 90});
    b.addObstacle(FootprintRect{bridge.toWorld({1.5f, 0}), {0.1f, 3.5f}, 90});
    WalkGrid bridged = b.build();
    ASSERT_TRUE(bridged.findPath(from, to, path));
    expectEverySegmentWalkable(bridged, path);
    for (float x = -1.9f; x <= 1.9f; x += 0.1f) {
        // Wherever the path is over the water, it is on the bridge and clear of its rails.
        for (size_t i = 1; i < path.size(); ++i) {
            const Vec2 a = path[i - 1], c = path[i];
            if ((a.x - x) * (c.x - x) > 0 || a.x == c.x) continue;
            const Vec2 p = a + (c - a) * ((x - a.x) / (c.x - a.x));
            EXPECT_TRUE(bridge.contains(p)) << p.x << "," << p.y;
            EXPECT_LE(std::abs(bridge.toLocal(p).x), 1.5f - 0.1f - kSheepRadius + bridged.cellSize());
        }
    }
}

namespace {
WalkGrid randomObstacleField(Random& rng, int obstacles) {
    WalkGrid::Builder b;
    b.setAgentRadius(rng.rangeFloat(0.0f, 0.6f));
    b.addWalkable(FootprintRect{{0, 0}, {6, 5}, 0});
    b.addWalkable(FootprintRect{{rng.rangeFloat(-6, 6), 5}, {1, 2}, rng.rangeFloat(0, 360)});
    // Half the fields are fence-like, axis-aligned walls, whose straight edges and open ends are
    // where a search over cells most often goes wrong; the others are turned at random.
    const bool square = rng.rangeInt(0, 2) == 0;
    for (int i = 0; i < obstacles; ++i) {
        const Vec2 c(rng.rangeFloat(-7, 7), rng.rangeFloat(-6, 7));
        const Vec2 half(rng.rangeFloat(0.0f, 1.5f), rng.rangeFloat(0.0f, 0.4f));
        const float yaw = square ? 90.0f * float(rng.rangeInt(0, 4)) : rng.rangeFloat(0, 360);
        b.addObstacle(FootprintRect{c, half, yaw});
    }
    return b.build();
}

struct CellPick {
    int x, z;
};

CellPick randomWalkableCell(const WalkGrid& grid, Random& rng) {
    for (;;) {
        const int x = rng.rangeInt(0, grid.width()), z = rng.rangeInt(0, grid.height());
        if (grid.cellWalkable(x, z)) return CellPick{x, z};
    }
}

// Dijkstra over the same moves as the A* (8 neighbours, no corner cutting), from scratch.
std::vector<double> bruteForceCosts(const WalkGrid& grid, CellPick start) {
    const int w = grid.width(), h = grid.height();
    std::vector<double> cost(size_t(w) * h, std::numeric_limits<double>::infinity());
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    cost[start.z * w + start.x] = 0;
    open.push({0, start.z * w + start.x});
    while (!open.empty()) {
        const auto [c, i] = open.top();
        open.pop();
        if (c > cost[i]) continue;
        const int x = i % w, z = i / w;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dz == 0) || !grid.cellWalkable(x + dx, z + dz)) continue;
                if (dx != 0 && dz != 0 && !(grid.cellWalkable(x + dx, z) && grid.cellWalkable(x, z + dz)))
                    continue;
                const double nc = c + ((dx != 0 && dz != 0) ? std::sqrt(2.0) : 1.0);
                const int j = (z + dz) * w + x + dx;
                if (nc < cost[j]) {
                    cost[j] = nc;
                    open.push({nc, j});
                }
            }
    }
    return cost;
}

// The cost of a returned cell path, failing the test on any move A* may not make.
double checkedCellPathCost(const WalkGrid& grid, const std::vector<WalkGrid::Cell>& cells) {
    double total = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_TRUE(grid.cellWalkable(cells[i].x, cells[i].z));
        if (i == 0) continue;
        const int dx = cells[i].x - cells[i - 1].x, dz = cells[i].z - cells[i - 1].z;
        EXPECT_TRUE(std::abs(dx) <= 1 && std::abs(dz) <= 1 && (dx != 0 || dz != 0)) << "step " << i;
        if (dx != 0 && dz != 0) {
            EXPECT_TRUE(grid.cellWalkable(cells[i - 1].x + dx, cells[i - 1].z)) << "cut corner at step " << i;
            EXPECT_TRUE(grid.cellWalkable(cells[i - 1].x, cells[i - 1].z + dz)) << "cut corner at step " << i;
        }
        total += (dx != 0 && dz != 0) ? std::sqrt(2.0) : 1.0;
    }
    return total;
}

// Nearest point of the grid's landing zones found by looking at every cell: the query itself when
// walkable, else the closest walkable cell, whose zone reaches its sides only towards walkable
// neighbours.
float bruteForceNearestDistance(const WalkGrid& grid, Vec2 q) {
    if (grid.isWalkable(q)) return 0;
    const float half = grid.cellSize() * 0.5f;
    float best = std::numeric_limits<float>::infinity();
    grid.forEachCell([&](int x, int z, bool walkable) {
        if (!walkable) return;
        const Vec2 c = grid.cellCenter(x, z);
        const Vec2 lo(c.x - (grid.cellWalkable(x - 1, z) ? half : 0),
                      c.y - (grid.cellWalkable(x, z - 1) ? half : 0));
        const Vec2 hi(c.x + (grid.cellWalkable(x + 1, z) ? half : 0),
                      c.y + (grid.cellWalkable(x, z + 1) ? half : 0));
        best = std::min(best, glm::length(q - glm::clamp(q, lo, hi)));
    });
    return best;
}
}  // namespace

TEST(WalkGridRandom, AStarCostMatchesBruteForceDijkstra) {
    for (uint64_t seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Random rng(seed);
        WalkGrid grid = randomObstacleField(rng, rng.rangeInt(5, 60));
        ASSERT_GT(grid.walkableCellCount(), 0);
        std::vector<WalkGrid::Cell> cells;
        std::vector<Vec2> path;
        for (int pair = 0; pair < 25; ++pair) {
            const CellPick s = randomWalkableCell(grid, rng), g = randomWalkableCell(grid, rng);
            const std::vector<double> cost = bruteForceCosts(grid, s);
            const double expected = cost[size_t(g.z) * grid.width() + g.x];
            const Vec2 from = grid.cellCenter(s.x, s.z), to = grid.cellCenter(g.x, g.z);

            const bool found = grid.findCellPath(from, to, cells);
            ASSERT_EQ(found, std::isfinite(expected)) << "pair " << pair;
            ASSERT_EQ(grid.findPath(from, to, path), found);
            if (!found) continue;
            ASSERT_FALSE(cells.empty());
            EXPECT_EQ(cells.front(), (WalkGrid::Cell{s.x, s.z}));
            EXPECT_EQ(cells.back(), (WalkGrid::Cell{g.x, g.z}));
            EXPECT_NEAR(checkedCellPathCost(grid, cells), expected, 1e-4) << "pair " << pair;

            EXPECT_EQ(path.front(), from);
            EXPECT_EQ(path.back(), to);
            expectEverySegmentWalkable(grid, path);
            // String pulling only ever shortens the way.
            EXPECT_LE(polylineLength(path), float(expected) * grid.cellSize() + 1e-3f);
        }
    }
}

TEST(WalkGridRandom, NearestWalkableMatchesBruteForceScan) {
    for (uint64_t seed = 100; seed < 112; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Random rng(seed);
        // Some fields are nearly all blocked, so the ring search must go far.
        const WalkGrid grid = randomObstacleField(rng, seed % 3 == 0 ? 400 : rng.rangeInt(5, 60));
        if (grid.walkableCellCount() == 0) continue;
        for (int i = 0; i < 150; ++i) {
            const Vec2 q(rng.rangeFloat(-12, 12), rng.rangeFloat(-12, 14));
            const std::optional<Vec2> p = grid.nearestWalkable(q);
            ASSERT_TRUE(p.has_value());
            EXPECT_TRUE(grid.isWalkable(*p)) << q.x << "," << q.y;
            // The result stays a hair inside its cell, hence the tolerance.
            EXPECT_NEAR(glm::length(*p - q), bruteForceNearestDistance(grid, q), 1e-3f) << q.x << "," << q.y;
        }
    }
}

TEST(WalkGridRandom, SearchesOnOneGridAgreeWithAFreshGrid) {
    // Reused buffers must not leak one search into the next: every pair searched after many
    // others gives the cells a first search on a fresh copy gives.
    Random rng(77);
    const WalkGrid pristine = randomObstacleField(rng, 30);
    WalkGrid reused = pristine;
    std::vector<WalkGrid::Cell> a, b;
    for (int i = 0; i < 60; ++i) {
        const CellPick s = randomWalkableCell(pristine, rng), g = randomWalkableCell(pristine, rng);
        const Vec2 from = pristine.cellCenter(s.x, s.z), to = pristine.cellCenter(g.x, g.z);
        WalkGrid fresh = pristine;
        ASSERT_EQ(reused.findCellPath(from, to, a), fresh.findCellPath(from, to, b));
        EXPECT_EQ(a, b) << "pair " << i;
    }
}
