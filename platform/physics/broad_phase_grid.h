#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "platform/math/bitmap_sorter.h"
#include "platform/physics/physics_shapes.h"

// What a proxy is (category bits) and what it pairs with.
struct ProxyFilter {
    uint32_t category = 0xFFFFFFFFu;
    uint32_t collidesWith = 0xFFFFFFFFu;
    // Two passive proxies never make a pair (queries still see them): the collision world's
    // colliders without a body, whose pairs with each other can never raise an event.
    bool passive = false;
};

// A sphere a proxy may carry beside its box (a negative radius: none). The grid only stores it
// next to the box, where a query scanning the cell reads it for free, so that an exact test
// needs no lookup elsewhere.
struct ProxySphere {
    Vec3 center{0, 0, 0};
    float radius = -1.0f;
};

// Loose uniform grids over the ground plane (x and z; heights are compared box against box)
// that find which proxies' boxes overlap. Proxies are named by small integers the caller
// picks (the collision world uses its collider slots), so a proxy needs no lookup of its own.
//
// A proxy lives in exactly one cell: the cell of its centre, on the finest level whose cells
// are at least as wide as the proxy (level k has cells of cellSize * 2^k). A query widens its
// box on each level by the largest half-width stored there, so it needs no de-duplication,
// and an agent that moves a little rewrites one entry in place. Boxes wider than the coarsest
// level (the ground, long fences) sit in a separate list that every query tests directly.
// (A tight grid, each box in every cell it touches and reported by the cell holding the low
// corner of the overlap, scanned half again as many entries on a dense herd and was about
// half as fast.)
//
// A cell keeps its entries, boxes and filters included, in ascending id order, so that a scan
// reads one array front to back and a query can hand back ascending ids by merging a few
// sorted runs instead of sorting.
//
// Every proxy has a category (bits) and the categories it pairs with; queries take a mask of
// categories. That is how layers and the layer table keep uninteresting proxies out of the
// loops instead of being sorted out by the caller one at a time.
//
// Cells are never freed; once a herd has walked the field, moving around it allocates
// nothing. Cells are only made within kCellReach of the origin, so what flies far away costs
// no memory. Queries reuse internal scratch buffers, so a grid serves one query at a time.
class BroadPhaseGrid {
public:
    static constexpr uint32_t kAllCategories = 0xFFFFFFFFu;

    explicit BroadPhaseGrid(float cellSize = 2.0f);

    float cellSize() const { return _levels[0].cellSize; }
    int proxyCount() const { return _proxyCount; }
    // Cells made so far, on every level; they are kept for good.
    size_t cellCount() const { return _cells.size(); }
    bool contains(uint32_t id) const { return id < _home.size() && _home[id] != kAbsent; }
    const Aabb& bounds(uint32_t id) const { return _boxes[id]; }
    // Changes with every insert, update, filter change, removal and clear: whatever was
    // derived from the proxies is stale once it differs.
    uint64_t version() const { return _version; }

    // Calls visit(id, box, sphere) for every proxy whose category meets `categories`, in
    // ascending id order.
    template <class Visit>
    void visitProxies(uint32_t categories, Visit&& visit) const {
        for (uint32_t id = 0; id < _home.size(); ++id) {
            if (_home[id] != kAbsent && (_filters[id].category & categories) != 0)
                visit(id, _boxes[id], _spheres[id]);
        }
    }

    // Inserting a present id, or moving or removing an absent one, is a caller bug: it
    // asserts and otherwise leaves the grid unchanged.
    void insert(uint32_t id, const Aabb& box, const ProxyFilter& filter = ProxyFilter{},
                const ProxySphere& sphere = ProxySphere{});
    void update(uint32_t id, const Aabb& box, const ProxySphere& sphere = ProxySphere{});
    void setFilter(uint32_t id, const ProxyFilter& filter);
    void remove(uint32_t id);
    void clear();

    // Queries see only proxies whose category meets `categories`.

    // Calls visit(id) once for every proxy whose box overlaps `box`.
    template <class Visit>
    void query(const Aabb& box, uint32_t categories, Visit&& visit) const;

    // Appends to `out`, in ascending order, every proxy whose box overlaps `box` and for
    // which accept(id) is true; an accept that also takes a `const ProxySphere&` is handed the
    // proxy's sphere with its id.
    template <class Accept>
    void querySorted(const Aabb& box, uint32_t categories, Accept&& accept, std::vector<uint32_t>& out);

    // Calls visit(id) for every proxy whose box the ray meets within the current maximum
    // distance, roughly nearest first. visit returns the new maximum (the distance of the
    // nearest hit so far), which prunes the rest of the walk. `direction` is a unit vector.
    // A proxy may be visited more than once.
    template <class Visit>
    void queryRay(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t categories,
                  Visit&& visit) const;

    // Calls visit(a, b) with a < b once for every pair of proxies whose boxes overlap and
    // whose filters each take the other's category.
    template <class Visit>
    void findPairs(Visit&& visit) const;

private:
    static constexpr int kLevels = 5;
    // _home values that are not cell indices.
    static constexpr int32_t kAbsent = -1;
    static constexpr int32_t kBig = -2;
    // Proxies whose centre lies farther than this from the origin on x or z are kept in the list
    // of big boxes rather than in cells.
    static constexpr float kCellReach = 128.0f;
    // Far beyond any field; keeps cell arithmetic inside 32 bits for absurd coordinates.
    static constexpr float kCoordLimit = float(1 << 24);

    struct CellRange {
        int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        bool empty() const { return x1 < x0 || z1 < z0; }
        int64_t count() const { return empty() ? 0 : int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1); }
        CellRange clippedTo(const CellRange& o) const {
            return CellRange{std::max(x0, o.x0), std::max(z0, o.z0), std::min(x1, o.x1), std::min(z1, o.z1)};
        }
    };
    struct Entry {
        float minX, minZ, maxX, maxZ, minY, maxY;
        uint32_t id;
        uint32_t category;
        uint32_t collidesWith;
        ProxySphere sphere;
        bool passive;

        bool pairsWith(const Entry& o) const {
            return bool(int((category & o.collidesWith) != 0) & int((o.category & collidesWith) != 0) &
                        int(!(passive && o.passive)));
        }

        // All six comparisons, without early outs: one branch on the result (or none, see
        // collectHits) beats six badly predicted ones.
        bool overlaps(const Aabb& b) const {
            return bool(int(minX <= b.max.x) & int(b.min.x <= maxX) & int(minZ <= b.max.z) &
                        int(b.min.z <= maxZ) & int(minY <= b.max.y) & int(b.min.y <= maxY));
        }
        bool overlaps(const Entry& o) const {
            return minX <= o.maxX && o.minX <= maxX && minZ <= o.maxZ && o.minZ <= maxZ && minY <= o.maxY &&
                   o.minY <= maxY;
        }
        Aabb box() const { return Aabb{Vec3(minX, minY, minZ), Vec3(maxX, maxY, maxZ)}; }
        void setBox(const Aabb& b) {
            minX = b.min.x;
            minZ = b.min.z;
            maxX = b.max.x;
            maxZ = b.max.z;
            minY = b.min.y;
            maxY = b.max.y;
        }
    };
    struct Cell {
        int32_t x = 0, z = 0;
        int32_t level = 0;
        std::vector<Entry> entries;
    };
    struct Slot {
        int32_t x = 0, z = 0;
        int32_t level = 0;
        int32_t cell = -1;
    };
    struct Level {
        float cellSize = 1.0f;
        float inverseCellSize = 1.0f;
        // The widest half-sizes ever stored here while the level was in use: how far a stored
        // box can reach beyond its centre's cell.
        float reachX = 0.0f;
        float reachZ = 0.0f;
        int count = 0;
        // Cells ever used on this level.
        CellRange extent;
        std::vector<int32_t> cells;
        // While the level's cells stay within a modest rectangle, a flat table over it (cell
        // index or -1) finds a cell without hashing; it covers the whole extent, or is empty.
        CellRange denseRange;
        std::vector<int32_t> dense;

        int32_t coord(float v) const {
            const float c = std::floor(v * inverseCellSize);
            // Written so that NaN lands on the low limit instead of an undefined conversion.
            if (!(c > -kCoordLimit)) return -int32_t(kCoordLimit);
            if (c > kCoordLimit) return int32_t(kCoordLimit);
            return int32_t(c);
        }
        // The cells whose stored boxes may overlap `box`.
        CellRange reachOf(const Aabb& box) const {
            return CellRange{coord(box.min.x - reachX), coord(box.min.z - reachZ), coord(box.max.x + reachX),
                             coord(box.max.z + reachZ)}
                .clippedTo(extent);
        }
    };

    static bool entryBefore(const Entry& e, uint32_t id) { return e.id < id; }
    template <class Accept>
    static bool acceptWith(Accept& accept, uint32_t id, const ProxySphere& sphere) {
        if constexpr (std::is_invocable_v<Accept&, uint32_t, const ProxySphere&>) {
            return accept(id, sphere);
        } else {
            return accept(id);
        }
    }
    static uint64_t hashOf(int32_t level, int32_t x, int32_t z);
    // The level a box belongs on, or kLevels when it is too wide for any.
    int levelFor(const Aabb& box) const;
    int32_t findCell(int32_t level, int32_t x, int32_t z) const {
        const Level& l = _levels[level];
        if (l.dense.empty()) return findHashedCell(level, x, z);
        const CellRange& r = l.denseRange;
        if (x < r.x0 || x > r.x1 || z < r.z0 || z > r.z1) return -1;
        return l.dense[size_t(z - r.z0) * size_t(r.x1 - r.x0 + 1) + size_t(x - r.x0)];
    }
    int32_t findHashedCell(int32_t level, int32_t x, int32_t z) const;
    void addToDenseTable(Level& level, const Cell& cell, int32_t index);
    int32_t findOrAddCell(int32_t level, int32_t x, int32_t z);
    void growTable();
    void place(uint32_t id);
    void unplace(uint32_t id);
    // Sorts the ids from `base` on, each of which is in one of the sorted runs of _runStarts.
    void mergeRuns(std::vector<uint32_t>& out, size_t base);
    // Leaves in _hits the ids of the cell's entries in `categories` whose boxes overlap `box`,
    // and returns how many. Whether an entry overlaps is close to a coin toss, so the loop does
    // not branch on it.
    size_t collectHits(const Cell& cell, const Aabb& box, uint32_t categories) const {
        const size_t n = collectHitIndices(cell, box, categories);
        for (size_t k = 0; k < n; ++k) _hits[k] = cell.entries[_hits[k]].id;
        return n;
    }
    // The same, leaving the hits' positions in the cell's entries instead of their ids.
    size_t collectHitIndices(const Cell& cell, const Aabb& box, uint32_t categories) const {
        if (_hits.size() < cell.entries.size()) _hits.resize(cell.entries.size());
        uint32_t* hits = _hits.data();
        const size_t count = cell.entries.size();
        size_t n = 0;
        for (size_t k = 0; k < count; ++k) {
            const Entry& e = cell.entries[k];
            hits[n] = uint32_t(k);
            n += size_t(int(e.overlaps(box)) & int((e.category & categories) != 0));
        }
        return n;
    }
    bool bigMatches(uint32_t id, const Aabb& box, uint32_t categories) const {
        return (_filters[id].category & categories) != 0 && _boxes[id].overlaps(box);
    }

    // Calls visitCell(cell) for every non-empty cell of `level` within `range`.
    template <class VisitCell>
    void visitCells(const Level& level, int levelIndex, const CellRange& range, VisitCell&& visitCell) const;
    // Calls visit(id) for every proxy on levels [first, last) in `categories` whose box
    // overlaps `box`.
    template <class Visit>
    void queryLevels(const Aabb& box, uint32_t categories, int first, int last, Visit&& visit) const;
    // The same for findPairs, for a proxy that pairs with `categories`: skips the levels and
    // cells that hold nothing it could pair with (for a passive one, nothing that is not passive).
    // Needs the per-cell and per-level categories findPairs works out first.
    template <class Visit>
    void pairLevels(const Aabb& box, uint32_t categories, bool passive, int first, int last,
                    Visit&& visit) const {
        const std::vector<uint32_t>& cellCategories = passive ? _cellActiveCategories : _cellCategories;
        for (int l = first; l < last; ++l) {
            const Level& level = _levels[l];
            if (level.count == 0) continue;
            const uint32_t there = passive ? _levelActiveCategories[size_t(l)] : _levelCategories[size_t(l)];
            if ((there & categories) == 0) continue;
            auto visitCell = [&](const Cell& cell) {
                if ((cellCategories[size_t(&cell - _cells.data())] & categories) == 0) return;
                const size_t n = collectHits(cell, box, categories);
                for (size_t k = 0; k < n; ++k) visit(_hits[k]);
            };
            const CellRange range = level.reachOf(box);
            // A passive proxy (the ground, a fence) pairs only in cells with active ones, which
            // are few: a sweep over those beats one over every cell it spans.
            const std::vector<int32_t>& active = _levelActiveCells[size_t(l)];
            if (!passive || int64_t(active.size()) >= range.count()) {
                visitCells(level, l, range, visitCell);
                continue;
            }
            for (const int32_t c : active) {
                const Cell& cell = _cells[size_t(c)];
                if (cell.x >= range.x0 && cell.x <= range.x1 && cell.z >= range.z0 && cell.z <= range.z1)
                    visitCell(cell);
            }
        }
    }

    // Calls visit for the pairs of an entry of cell `from` (an active one, with activeOnly) and
    // one of the neighbouring cell `to`.
    template <class Visit>
    void pairAcross(const Cell& from, int32_t fromIndex, int32_t to, bool activeOnly, Visit& visit) const {
        const uint32_t there = _cellCategories[size_t(to)];
        if ((_cellCollidesWith[size_t(fromIndex)] & there) == 0) return;
        for (const Entry& a : from.entries) {
            if ((activeOnly && a.passive) || (a.collidesWith & there) == 0) continue;
            for (const Entry& b : _cells[size_t(to)].entries) {
                if (!a.pairsWith(b) || !a.overlaps(b)) continue;
                if (a.id < b.id) {
                    visit(a.id, b.id);
                } else {
                    visit(b.id, a.id);
                }
            }
        }
    }

    std::array<Level, kLevels> _levels;
    int _proxyCount = 0;
    uint64_t _version = 0;
    std::vector<Aabb> _boxes;
    std::vector<ProxyFilter> _filters;
    std::vector<ProxySphere> _spheres;
    std::vector<int32_t> _home;
    std::vector<Cell> _cells;
    std::vector<Slot> _table;
    std::vector<uint32_t> _big;

    mutable std::vector<uint32_t> _hits;
    // Per cell and per level, for findPairs: the categories of the entries, of the entries that
    // are not passive, and what the entries pair with.
    mutable std::vector<uint32_t> _cellCategories;
    mutable std::vector<uint32_t> _cellActiveCategories;
    mutable std::vector<uint32_t> _cellCollidesWith;
    mutable std::array<uint32_t, kLevels> _levelCategories{};
    mutable std::array<uint32_t, kLevels> _levelActiveCategories{};
    // Per level, the cells that hold an active proxy.
    mutable std::array<std::vector<int32_t>, kLevels> _levelActiveCells;
    std::vector<uint32_t> _scratch;
    std::vector<size_t> _runStarts;
    // All zero between queries.
    BitmapSorter _sorter;
};

template <class VisitCell>
void BroadPhaseGrid::visitCells(const Level& level, int levelIndex, const CellRange& range,
                                VisitCell&& visitCell) const {
    if (range.empty()) return;
    // A range wider than the level's list of cells is cheaper as a sweep over that list.
    if (range.count() > int64_t(level.cells.size())) {
        for (const int32_t c : level.cells) {
            const Cell& cell = _cells[c];
            if (cell.x >= range.x0 && cell.x <= range.x1 && cell.z >= range.z0 && cell.z <= range.z1 &&
                !cell.entries.empty()) {
                visitCell(cell);
            }
        }
        return;
    }
    for (int32_t z = range.z0; z <= range.z1; ++z) {
        for (int32_t x = range.x0; x <= range.x1; ++x) {
            const int32_t c = findCell(levelIndex, x, z);
            if (c >= 0 && !_cells[c].entries.empty()) visitCell(_cells[c]);
        }
    }
}

template <class Visit>
void BroadPhaseGrid::queryLevels(const Aabb& box, uint32_t categories, int first, int last,
                                 Visit&& visit) const {
    for (int l = first; l < last; ++l) {
        const Level& level = _levels[l];
        if (level.count == 0) continue;
        visitCells(level, l, level.reachOf(box), [&](const Cell& cell) {
            const size_t n = collectHits(cell, box, categories);
            for (size_t k = 0; k < n; ++k) visit(_hits[k]);
        });
    }
}

template <class Visit>
void BroadPhaseGrid::query(const Aabb& box, uint32_t categories, Visit&& visit) const {
    queryLevels(box, categories, 0, kLevels, visit);
    for (const uint32_t id : _big) {
        if (bigMatches(id, box, categories)) visit(id);
    }
}

template <class Accept>
void BroadPhaseGrid::querySorted(const Aabb& box, uint32_t categories, Accept&& accept,
                                 std::vector<uint32_t>& out) {
    const size_t base = out.size();
    _runStarts.clear();
    // Each cell is one ascending run; an empty run would only cost the merge a pass.
    auto startRun = [&] {
        if (_runStarts.empty() || _runStarts.back() != out.size()) _runStarts.push_back(out.size());
    };
    for (int l = 0; l < kLevels; ++l) {
        const Level& level = _levels[l];
        if (level.count == 0) continue;
        visitCells(level, l, level.reachOf(box), [&](const Cell& cell) {
            startRun();
            const size_t n = collectHitIndices(cell, box, categories);
            for (size_t k = 0; k < n; ++k) {
                const Entry& e = cell.entries[_hits[k]];
                if (acceptWith(accept, e.id, e.sphere)) out.push_back(e.id);
            }
        });
    }
    startRun();
    for (const uint32_t id : _big) {
        if (bigMatches(id, box, categories) && acceptWith(accept, id, _spheres[id])) out.push_back(id);
    }
    mergeRuns(out, base);
}

template <class Visit>
void BroadPhaseGrid::queryRay(const Vec3& origin, const Vec3& direction, float maxDistance,
                              uint32_t categories, Visit&& visit) const {
    // Slab test: does the ray meet the box within `limit`?
    auto meets = [&](const Aabb& b, float limit) {
        float t0 = 0.0f;
        float t1 = limit;
        for (int i = 0; i < 3; ++i) {
            if (direction[i] == 0.0f) {
                if (origin[i] < b.min[i] || origin[i] > b.max[i]) return false;
                continue;
            }
            const float inv = 1.0f / direction[i];
            float a = (b.min[i] - origin[i]) * inv;
            float c = (b.max[i] - origin[i]) * inv;
            if (a > c) std::swap(a, c);
            t0 = std::max(t0, a);
            t1 = std::min(t1, c);
            if (t0 > t1) return false;
        }
        return true;
    };
    float limit = maxDistance;
    auto scan = [&](const Cell& cell) {
        for (const Entry& e : cell.entries) {
            if ((e.category & categories) != 0 && meets(e.box(), limit)) limit = std::min(limit, visit(e.id));
        }
    };
    for (const uint32_t id : _big) {
        if ((_filters[id].category & categories) != 0 && meets(_boxes[id], limit)) {
            limit = std::min(limit, visit(id));
        }
    }
    const float planar = std::abs(direction.x) + std::abs(direction.z);
    for (int l = 0; l < kLevels; ++l) {
        const Level& level = _levels[l];
        if (level.count == 0 || level.extent.empty()) continue;
        // The part of the ray over the level's cells, widened by the level's reach.
        const float lo[2] = {float(level.extent.x0) * level.cellSize - level.reachX,
                             float(level.extent.z0) * level.cellSize - level.reachZ};
        const float hi[2] = {float(level.extent.x1 + 1) * level.cellSize + level.reachX,
                             float(level.extent.z1 + 1) * level.cellSize + level.reachZ};
        const float o[2] = {origin.x, origin.z};
        const float d[2] = {direction.x, direction.z};
        float tStart = 0.0f;
        float tEnd = limit;
        for (int i = 0; i < 2; ++i) {
            if (d[i] == 0.0f) {
                if (o[i] < lo[i] || o[i] > hi[i]) tEnd = -1.0f;
                continue;
            }
            float a = (lo[i] - o[i]) / d[i];
            float b = (hi[i] - o[i]) / d[i];
            if (a > b) std::swap(a, b);
            tStart = std::max(tStart, a);
            tEnd = std::min(tEnd, b);
        }
        if (!(tStart <= tEnd)) continue;
        if (planar == 0.0f) {
            visitCells(level, l, level.reachOf(Aabb{origin, origin}), scan);
            continue;
        }
        // Walk in pieces two cells long, each looking at the cells its box reaches; a long
        // walk over a sparse, far-flung level is cheaper as one sweep over its cells.
        const float piece = 2.0f * level.cellSize;
        if (!((tEnd - tStart) / piece <= float(level.cells.size()))) {
            for (const int32_t c : level.cells) scan(_cells[c]);
            continue;
        }
        for (float t0 = tStart; t0 <= std::min(tEnd, limit);) {
            const float t1 = std::min(t0 + piece, std::min(tEnd, limit));
            const Vec3 a = origin + direction * t0;
            const Vec3 b = origin + direction * t1;
            const Aabb segment{glm::min(a, b), glm::max(a, b)};
            visitCells(level, l, level.reachOf(segment), scan);
            if (!(t1 < std::min(tEnd, limit))) break;
            t0 = t1;
        }
    }
}

template <class Visit>
void BroadPhaseGrid::findPairs(Visit&& visit) const {
    // Same level: boxes that overlap have centres in the same or neighbouring cells, because
    // no box is wider than its level's cells. Each pair of cells is looked at from one side.
    static constexpr int32_t kForward[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    // What each cell holds and pairs with, so that an entry that pairs with nothing in a cell
    // (a sheep among sheep, when sheep do not pair with each other) skips it without a look.
    _cellCategories.resize(_cells.size());
    _cellActiveCategories.resize(_cells.size());
    _cellCollidesWith.resize(_cells.size());
    // Per level, whether any cell holds passive proxies alone.
    std::array<bool, kLevels> passiveCells{};
    for (int l = 0; l < kLevels; ++l) {
        uint32_t levelCategories = 0;
        uint32_t levelActive = 0;
        bool passiveCell = false;
        std::vector<int32_t>& activeCells = _levelActiveCells[size_t(l)];
        activeCells.clear();
        for (const int32_t c : _levels[l].cells) {
            const std::vector<Entry>& entries = _cells[size_t(c)].entries;
            uint32_t category = 0;
            uint32_t active = 0;
            uint32_t collidesWith = 0;
            for (const Entry& e : entries) {
                category |= e.category;
                active |= e.passive ? 0u : e.category;
                collidesWith |= e.collidesWith;
            }
            _cellCategories[size_t(c)] = category;
            _cellActiveCategories[size_t(c)] = active;
            _cellCollidesWith[size_t(c)] = collidesWith;
            levelCategories |= category;
            levelActive |= active;
            passiveCell |= active == 0 && !entries.empty();
            if (active != 0) activeCells.push_back(c);
        }
        _levelCategories[size_t(l)] = levelCategories;
        _levelActiveCategories[size_t(l)] = levelActive;
        passiveCells[size_t(l)] = passiveCell;
    }
    for (int l = 0; l < kLevels; ++l) {
        for (const int32_t c : _levels[l].cells) {
            const Cell& cell = _cells[c];
            const size_t n = cell.entries.size();
            // A cell of passive proxies alone (a stretch of fence) pairs only with proxies in
            // cells that hold active ones, which look back at it below: most cells of a field
            // are such, and need no look of their own.
            if (_cellActiveCategories[c] == 0) continue;
            if ((_cellCollidesWith[c] & _cellCategories[c]) != 0) {
                for (size_t i = 0; i < n; ++i) {
                    const Entry& a = cell.entries[i];
                    if ((a.collidesWith & _cellCategories[c]) == 0) continue;
                    for (size_t j = i + 1; j < n; ++j) {
                        const Entry& b = cell.entries[j];
                        if (a.pairsWith(b) && a.overlaps(b)) visit(a.id, b.id);
                    }
                }
            }
            for (const auto& step : kForward) {
                const int32_t nc = findCell(l, cell.x + step[0], cell.z + step[1]);
                if (nc >= 0) pairAcross(cell, c, nc, false, visit);
            }
            // The cells behind, which would have looked this way, when they hold passive
            // proxies alone: only this cell's active ones can pair with them.
            if (!passiveCells[size_t(l)]) continue;
            for (const auto& step : kForward) {
                const int32_t nc = findCell(l, cell.x - step[0], cell.z - step[1]);
                if (nc >= 0 && _cellActiveCategories[nc] == 0) pairAcross(cell, c, nc, true, visit);
            }
        }
    }
    auto visitOrdered = [&](uint32_t a, uint32_t b) {
        if (a < b) {
            visit(a, b);
        } else {
            visit(b, a);
        }
    };
    auto pairs = [&](const ProxyFilter& a, const ProxyFilter& b) {
        return (a.category & b.collidesWith) != 0 && (b.category & a.collidesWith) != 0 &&
               !(a.passive && b.passive);
    };
    // Across levels, from the coarser side: it holds few proxies.
    for (int l = 1; l < kLevels; ++l) {
        for (const int32_t c : _levels[l].cells) {
            for (const Entry& e : _cells[c].entries) {
                const Aabb box = e.box();
                pairLevels(box, e.collidesWith, e.passive, 0, l, [&](uint32_t other) {
                    if (pairs(_filters[e.id], _filters[other])) visitOrdered(e.id, other);
                });
            }
        }
    }
    for (size_t i = 0; i < _big.size(); ++i) {
        const uint32_t big = _big[i];
        const Aabb& box = _boxes[big];
        for (size_t j = i + 1; j < _big.size(); ++j) {
            if (pairs(_filters[big], _filters[_big[j]]) && box.overlaps(_boxes[_big[j]]))
                visitOrdered(big, _big[j]);
        }
        pairLevels(box, _filters[big].collidesWith, _filters[big].passive, 0, kLevels, [&](uint32_t other) {
            if (pairs(_filters[big], _filters[other])) visitOrdered(big, other);
        });
    }
}
