#include "platform/physics/sphere_query_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/math/rank_sort.h"

namespace {
// Beyond this the cells' float arithmetic gets coarse; such proxies go to the side list.
constexpr float kCoordLimit = float(1 << 24);
// Spheres wider than this (or than two cells) go to the side list: one of them would widen
// every query's reach.
constexpr float kSmallWidth = 2.0f;
// The cell table stays within a few cells per proxy; a herd spread thinly gets coarser cells.
constexpr size_t kMinCellBudget = 4096;
constexpr size_t kCellsPerProxy = 4;
// Entries per cell, met on average, beyond which cells are halved (at most kMaxRefinements
// times): a herd of two sheep to the square unit stays at the base size, a crowd of six does not.
constexpr float kCrowdedCell = 14.0f;
constexpr int kMaxRefinements = 1;

bool finiteWithin(const Vec3& v) {
    return std::fabs(v.x) <= kCoordLimit && std::fabs(v.y) <= kCoordLimit && std::fabs(v.z) <= kCoordLimit;
}
}  // namespace

SphereQueryIndex::SphereQueryIndex(float cellSize)
    : _baseCellSize(cellSize > 0.0f && std::isfinite(cellSize) ? cellSize : 1.0f), _cellSize(_baseCellSize) {}

bool SphereQueryIndex::answers(const Vec3& center, float radius) {
    return finiteWithin(center) && radius >= 0.0f && radius <= kCoordLimit;
}

void SphereQueryIndex::clear() {
    _staged.clear();
    _side.clear();
    _small = 0;
    _columns = _rows = 0;
    _cellStart.assign(1, 0);
}

void SphereQueryIndex::add(uint32_t id, const Aabb& box, const ProxySphere& sphere, bool trigger) {
    const Vec3& c = sphere.center;
    const float r = sphere.radius;
    // Bit for bit the box the query recomputes from centre and radius; the comparisons are
    // also false for NaN.
    const bool plain = r >= 0.0f && r * 2.0f <= std::max(kSmallWidth, 2.0f * _baseCellSize) &&
                       finiteWithin(c) && box.min == c - Vec3(r) && box.max == c + Vec3(r);
    if (!plain) {
        _side.push_back(SideEntry{box, sphere, id, trigger});
        return;
    }
    _staged.push_back(Staged{c.x, c.y, c.z, r, id, 0, trigger ? kTrigger : 0});
}

void SphereQueryIndex::finish() {
    _reach = 0.0f;
    float lowX = 0.0f, highX = 0.0f, lowZ = 0.0f, highZ = 0.0f;
    if (!_staged.empty()) {
        lowX = highX = _staged[0].x;
        lowZ = highZ = _staged[0].z;
    }
    _flat = !_staged.empty();
    _height = _flat ? _staged[0].y : 0.0f;
    for (const Staged& s : _staged) {
        _flat = _flat && s.y == _height;
        lowX = std::min(lowX, s.x);
        highX = std::max(highX, s.x);
        lowZ = std::min(lowZ, s.z);
        highZ = std::max(highZ, s.z);
        _reach = std::max(_reach, s.radius);
    }
    _originX = lowX;
    _originZ = lowZ;
    _cellSize = _baseCellSize;
    const size_t small = _staged.size();
    _small = uint32_t(small);
    const size_t budget = std::max(kMinCellBudget, small * kCellsPerProxy);
    layCells(highX - lowX, highZ - lowZ, budget);
    // A crowd packs so many entries into each cell that the parts of its cells outside a query's
    // circle cost more than the rows finer cells add; those get cells half as wide.
    for (int refinement = 0; refinement < kMaxRefinements && crowding() > kCrowdedCell; ++refinement) {
        const float coarse = _cellSize;
        _cellSize *= 0.5f;
        if (layCells(highX - lowX, highZ - lowZ, budget)) continue;
        _cellSize = coarse;
        layCells(highX - lowX, highZ - lowZ, budget);
        break;
    }
    const size_t cells = size_t(_columns) * size_t(_rows);
    for (size_t c = 0; c < cells; ++c) _cellStart[c + 1] += _cellStart[c];

    // A block of padding past the end, which fails every test (NaN compares false), lets
    // the last span's block run over.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    _centerX.assign(small + kBlock, nan);
    _centerY.assign(small + kBlock, nan);
    _centerZ.assign(small + kBlock, nan);
    _radius.assign(small + kBlock, nan);
    _ids.assign(small + kBlock, 0);
    _flags.assign(small + kBlock, 0);
    _hits.resize(small + kBlock);
    // Fills each cell from its start, which leaves every start where the next cell's was;
    // shifting them back restores them. Added in id order, each cell's entries stay in it.
    for (const Staged& s : _staged) {
        const uint32_t e = _cellStart[size_t(s.cell)]++;
        _centerX[e] = s.x;
        _centerY[e] = s.y;
        _centerZ[e] = s.z;
        _radius[e] = s.radius;
        _ids[e] = s.id;
        _flags[e] = s.flags;
    }
    for (size_t c = cells; c > 0; --c) _cellStart[c] = _cellStart[c - 1];
    _cellStart[0] = 0;
    _staged.clear();
}

bool SphereQueryIndex::layCells(float width, float depth, size_t budget) {
    bool fits = true;
    for (;;) {
        _inverseCellSize = 1.0f / _cellSize;
        _columns = int32_t(std::floor(width * _inverseCellSize)) + 1;
        _rows = int32_t(std::floor(depth * _inverseCellSize)) + 1;
        if (size_t(_columns) * size_t(_rows) <= budget) break;
        _cellSize *= 2.0f;
        fits = false;
    }
    const size_t cells = size_t(_columns) * size_t(_rows);
    _cellStart.assign(cells + 1, 0);
    for (Staged& s : _staged) {
        s.cell = cellCoord(s.z, _originZ, _rows) * _columns + cellCoord(s.x, _originX, _columns);
        ++_cellStart[size_t(s.cell) + 1];
    }
    return fits;
}

float SphereQueryIndex::crowding() const {
    if (_staged.empty()) return 0.0f;
    // The mean, over entries, of how many share the entry's cell: what a query meets per cell
    // where the entries are, however much empty field lies around them.
    double shared = 0.0;
    for (size_t c = 1; c < _cellStart.size(); ++c) {
        const double n = double(_cellStart[c]);
        shared += n * n;
    }
    return float(shared / double(_staged.size()));
}

size_t SphereQueryIndex::scan(uint32_t& begin, uint32_t end, const Aabb& box, const Vec3& center,
                              float radius, uint32_t skip, size_t n) const {
    // With the centre at the entries' height, y - re <= cy <= cy + radius and
    // cy - radius <= cy <= y + re hold in float too (radii are not negative), and dy is zero.
    if (_flat && center.y == _height) return scanBlocks<true>(begin, end, box, center, radius, skip, n);
    return scanBlocks<false>(begin, end, box, center, radius, skip, n);
}

template <bool Flat>
size_t SphereQueryIndex::scanBlocks(uint32_t& begin, uint32_t end, const Aabb& box, const Vec3& center,
                                    float radius, uint32_t skip, size_t n) const {
    uint32_t* hits = _hits.data();
    const float* xs = _centerX.data();
    const float* ys = _centerY.data();
    const float* zs = _centerZ.data();
    const float* rs = _radius.data();
    const uint32_t* flags = _flags.data();
    const uint32_t* ids = _ids.data();
    const float cx = center.x, cy = center.y, cz = center.z;
    const float loX = box.min.x, loY = box.min.y, loZ = box.min.z;
    const float hiX = box.max.x, hiY = box.max.y, hiZ = box.max.z;
    uint32_t e = begin;
    for (; e < end; e += kBlock) {
        uint32_t pass[kBlock];
        for (uint32_t j = 0; j < kBlock; ++j) {
            const float x = xs[e + j], z = zs[e + j], re = rs[e + j];
            const float dx = cx - x;
            const float dz = cz - z;
            const float r = radius + re;
            uint32_t inside = uint32_t(x - re <= hiX) & uint32_t(loX <= x + re) & uint32_t(z - re <= hiZ) &
                              uint32_t(loZ <= z + re) & uint32_t((flags[e + j] & skip) == 0);
            if constexpr (Flat) {
                inside &= uint32_t(dx * dx + dz * dz <= r * r);
            } else {
                const float y = ys[e + j];
                const float dy = cy - y;
                // The same sums in the same order as glm::dot in the collision world's sphere test.
                const float distance = (dx * dx + dy * dy) + dz * dz;
                inside &= uint32_t(y - re <= hiY) & uint32_t(loY <= y + re) & uint32_t(distance <= r * r);
            }
            pass[j] = inside;
        }
        for (uint32_t j = 0; j < kBlock; ++j) {
            hits[n] = ids[e + j];
            n += pass[j];
        }
    }
    begin = e;
    return n;
}

void SphereQueryIndex::sortHits(std::vector<uint32_t>& out, size_t base) {
    const size_t count = out.size() - base;
    if (count < 2) return;
    uint32_t* ids = out.data() + base;
    // A bitmap sorts without comparisons while the ids found are not spread too thinly.
    if (_sorter.sortDense(ids, count)) return;
    if (rankSort(ids, count)) return;
    // Many ids scattered over the slots, as in a crowd: the bitmap's summary skips the gaps.
    if (_sorter.sort(ids, count)) return;
    std::sort(ids, ids + count);
}
