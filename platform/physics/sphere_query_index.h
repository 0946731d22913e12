#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/bitmap_sorter.h"
#include "platform/physics/broad_phase_grid.h"
#include "platform/physics/physics_shapes.h"

// A read-only copy of the proxies of one category mask, laid out for sphere queries: the
// broad phase grid is shaped for cheap moves, this for the hundreds of queries that follow
// one round of moves. It is rebuilt from scratch (counting sort, O(n), no allocation once
// warm) whenever the grid has changed.
//
// Proxies that are plain spheres (a box of exactly centre -+ radius, as the collision world
// makes them, and not too wide) sit in the fine cell of their centre, cells row by row in one
// array (compressed rows), centre and radius each in their own column: the box is recomputed
// from them to the bit, which halves what a query and a rebuild move. A query walks its rows;
// within a row the cells it needs are one contiguous span, clipped to the chord of the circle
// that the centres of matching spheres lie in, and each entry is tested without branching.
// Every other proxy (boxes, capsules, the ground, anything far away or not finite) sits in a
// side list that every query tests directly; a mask with many of them is better served by the
// grid (see worthUsing).
//
// The tests are exactly those of BroadPhaseGrid::querySorted plus the collision world's
// sphere test, in the same float arithmetic, so that both paths return the same proxies.
class SphereQueryIndex {
public:
    // Cells twice a herd's query radius or so: a query then crosses three rows rather than five,
    // and each row costs a chain of dependent steps (a square root, the span's bounds, their
    // loads) that a longer scan of the chord does not. Where the entries crowd their cells,
    // finish() halves them: there the entries outside the circle cost more than the rows.
    explicit SphereQueryIndex(float cellSize = 2.0f);

    void clear();
    // Proxies are added in ascending id order; `sphere` is the one the grid stores beside
    // the box.
    void add(uint32_t id, const Aabb& box, const ProxySphere& sphere, bool trigger);
    // Sorts what was added into the query layout.
    void finish();

    int size() const { return int(_small + _side.size()); }
    // False when so many proxies ended up in the side list that scanning it would be slower
    // than the grid.
    bool worthUsing() const { return _side.size() <= kMaxSideEntries; }

    // Whether a query sphere is one this index answers; the others (absurd centres or
    // radii) take the grid's path.
    static bool answers(const Vec3& center, float radius);

    // Appends to `out`, in ascending order, the proxies whose box overlaps the sphere's box
    // and which touch the sphere: a proxy with a sphere by the sphere test, any other when
    // exact(id) says so. With skipTriggers, proxies added as triggers are left out.
    template <class Exact>
    void query(const Vec3& center, float radius, bool skipTriggers, Exact&& exact,
               std::vector<uint32_t>& out);

private:
    static constexpr uint32_t kTrigger = 1;
    static constexpr uint32_t kBlock = 8;
    static constexpr size_t kMaxSideEntries = 48;

    struct Staged {
        float x, y, z, radius;
        uint32_t id;
        int32_t cell;
        uint32_t flags;
    };
    struct SideEntry {
        Aabb box;
        ProxySphere sphere;
        uint32_t id;
        bool trigger;
    };

    // Tests the entries from `begin` on in blocks of kBlock until `end` is covered, putting
    // the ids of those that pass every test into _hits from `n` on; returns the new count and
    // moves `begin` past what was tested. A block may run past `end` into the next cells (or
    // the padding, which fails every test): what passes there is a true result all the same,
    // and `begin` keeps the next span from testing it twice. Fixed-size blocks are what the
    // compiler turns into vector code.
    //
    // On a flat field (every centre at the query's height) the height tests pass and the height
    // term of the distance is zero, to the bit, so the flat scan leaves them out.
    size_t scan(uint32_t& begin, uint32_t end, const Aabb& box, const Vec3& center, float radius,
                uint32_t skip, size_t n) const;
    template <bool Flat>
    size_t scanBlocks(uint32_t& begin, uint32_t end, const Aabb& box, const Vec3& center, float radius,
                      uint32_t skip, size_t n) const;
    // Sizes the cell table for the current cell size (doubling it while the table would exceed
    // `budget` cells, and then returning false) and counts the staged entries into it.
    bool layCells(float width, float depth, size_t budget);
    float crowding() const;
    int32_t cellCoord(float v, float origin, int32_t count) const {
        // Truncation is the floor once negatives are out, and needs no libm call; the
        // comparisons keep NaN and the far side of the field out of the conversion.
        const float c = (v - origin) * _inverseCellSize;
        if (!(c > 0.0f)) return 0;
        if (c >= float(count - 1)) return count - 1;
        return int32_t(c);
    }
    static bool sphereTouches(const Vec3& center, float radius, const ProxySphere& sphere) {
        const Vec3 d = center - sphere.center;
        const float r = radius + sphere.radius;
        return glm::dot(d, d) <= r * r;
    }
    void sortHits(std::vector<uint32_t>& out, size_t base);

    float _baseCellSize;
    float _cellSize;
    float _inverseCellSize = 1.0f;
    float _originX = 0.0f;
    float _originZ = 0.0f;
    int32_t _columns = 0;
    int32_t _rows = 0;
    // The largest radius in the cells: how far a matching sphere's centre can be from the
    // query's, beyond the query's own radius.
    float _reach = 0.0f;
    // Whether every entry in the cells has its centre at _height (a herd on flat ground).
    bool _flat = false;
    float _height = 0.0f;

    std::vector<Staged> _staged;
    // Cell c's entries are [_cellStart[c], _cellStart[c + 1]).
    std::vector<uint32_t> _cellStart;
    std::vector<float> _centerX, _centerY, _centerZ, _radius;
    // The entries in the cells; the columns hold a block of padding beyond them.
    uint32_t _small = 0;
    std::vector<uint32_t> _ids;
    std::vector<uint32_t> _flags;
    std::vector<SideEntry> _side;

    mutable std::vector<uint32_t> _hits;
    // All zero between queries.
    BitmapSorter _sorter;
};

template <class Exact>
void SphereQueryIndex::query(const Vec3& center, float radius, bool skipTriggers, Exact&& exact,
                             std::vector<uint32_t>& out) {
    const size_t base = out.size();
    const Aabb box{center - Vec3(radius), center + Vec3(radius)};
    const uint32_t skip = skipTriggers ? kTrigger : 0;
    size_t n = 0;
    if (_small != 0) {
        // A margin far beyond the rounding of the centres and of the sphere test, so that the
        // clipping never drops an entry that the tests would take.
        const float margin = (std::fabs(center.x) + std::fabs(center.z) + radius + 1.0f) * 1e-5f;
        const float reach = radius + _reach + margin;
        const int32_t firstRow = cellCoord(center.z - reach, _originZ, _rows);
        const int32_t lastRow = cellCoord(center.z + reach, _originZ, _rows);
        uint32_t done = 0;
        for (int32_t r = firstRow; r <= lastRow; ++r) {
            const float bandLow = _originZ + float(r) * _cellSize - margin;
            const float bandHigh = bandLow + _cellSize + 2.0f * margin;
            const float below = bandLow - center.z;
            const float above = center.z - bandHigh;
            const float dz = below > 0.0f ? below : (above > 0.0f ? above : 0.0f);
            if (dz > reach) continue;
            const float half = std::sqrt(reach * reach - dz * dz);
            const size_t rowBase = size_t(r) * size_t(_columns);
            uint32_t begin = _cellStart[rowBase + size_t(cellCoord(center.x - half, _originX, _columns))];
            begin = begin > done ? begin : done;
            const uint32_t end =
                _cellStart[rowBase + size_t(cellCoord(center.x + half, _originX, _columns)) + 1];
            n = scan(begin, end, box, center, radius, skip, n);
            done = begin;
        }
    }
    out.insert(out.end(), _hits.begin(), _hits.begin() + std::ptrdiff_t(n));
    for (const SideEntry& s : _side) {
        if ((s.trigger && skipTriggers) || !s.box.overlaps(box)) continue;
        const bool touches = s.sphere.radius < 0.0f ? exact(s.id) : sphereTouches(center, radius, s.sphere);
        if (touches) out.push_back(s.id);
    }
    sortHits(out, base);
}
