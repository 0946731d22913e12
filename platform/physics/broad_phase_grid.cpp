#include "platform/physics/broad_phase_grid.h"

#include <cassert>

namespace {
constexpr size_t kInitialTableSize = 256;
// A level whose cells spread wider than this many cells goes back to hashing alone.
constexpr int64_t kDenseTableLimit = 1 << 16;

// Which run the next id comes from is a coin toss to the branch predictor; selecting
// without a branch makes the merge several times faster than std::merge.
void mergeWithoutBranches(const uint32_t* a, const uint32_t* aEnd, const uint32_t* b, const uint32_t* bEnd,
                          uint32_t* out) {
    while (a != aEnd && b != bEnd) {
        const uint32_t x = *a;
        const uint32_t y = *b;
        const bool takeA = x <= y;
        *out++ = takeA ? x : y;
        a += takeA ? 1 : 0;
        b += takeA ? 0 : 1;
    }
    out = std::copy(a, aEnd, out);
    std::copy(b, bEnd, out);
}
}  // namespace

BroadPhaseGrid::BroadPhaseGrid(float cellSize) : _table(kInitialTableSize) {
    float size = cellSize > 0.0f && std::isfinite(cellSize) ? cellSize : 2.0f;
    for (Level& level : _levels) {
        level.cellSize = size;
        level.inverseCellSize = 1.0f / size;
        size *= 2.0f;
    }
}

uint64_t BroadPhaseGrid::hashOf(int32_t level, int32_t x, int32_t z) {
    // The splitmix64 finaliser: every bit of the key reaches the low bits we index by.
    uint64_t h = ((uint64_t(uint32_t(x)) << 32) | uint64_t(uint32_t(z))) ^ (uint64_t(level) << 59);
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

int BroadPhaseGrid::levelFor(const Aabb& box) const {
    // Cells are never freed, so a body flung far out (a coin flying off past the camera) would
    // leave a trail of them behind it for good. Out there it joins the list of big boxes instead.
    const Vec3 centre = (box.min + box.max) * 0.5f;
    if (std::fabs(centre.x) > kCellReach || std::fabs(centre.z) > kCellReach) return kLevels;
    const float width = std::max(box.max.x - box.min.x, box.max.z - box.min.z);
    for (int l = 0; l < kLevels; ++l) {
        if (width <= _levels[l].cellSize) return l;
    }
    // Also where NaN ends up.
    return kLevels;
}

int32_t BroadPhaseGrid::findHashedCell(int32_t level, int32_t x, int32_t z) const {
    const size_t mask = _table.size() - 1;
    for (size_t i = size_t(hashOf(level, x, z)) & mask;; i = (i + 1) & mask) {
        const Slot& s = _table[i];
        if (s.cell < 0) return -1;
        if (s.x == x && s.z == z && s.level == level) return s.cell;
    }
}

int32_t BroadPhaseGrid::findOrAddCell(int32_t level, int32_t x, int32_t z) {
    if ((_cells.size() + 1) * 2 > _table.size()) growTable();
    const size_t mask = _table.size() - 1;
    for (size_t i = size_t(hashOf(level, x, z)) & mask;; i = (i + 1) & mask) {
        Slot& s = _table[i];
        if (s.cell >= 0) {
            if (s.x == x && s.z == z && s.level == level) return s.cell;
            continue;
        }
        const int32_t index = int32_t(_cells.size());
        s = Slot{x, z, level, index};
        _cells.push_back(Cell{x, z, level, {}});
        Level& l = _levels[level];
        l.cells.push_back(index);
        if (l.extent.empty()) {
            l.extent = CellRange{x, z, x, z};
        } else {
            l.extent = CellRange{std::min(l.extent.x0, x), std::min(l.extent.z0, z), std::max(l.extent.x1, x),
                                 std::max(l.extent.z1, z)};
        }
        addToDenseTable(l, _cells[index], index);
        return index;
    }
}

void BroadPhaseGrid::addToDenseTable(Level& level, const Cell& cell, int32_t index) {
    const CellRange& r = level.denseRange;
    const bool inside =
        !level.dense.empty() && cell.x >= r.x0 && cell.x <= r.x1 && cell.z >= r.z0 && cell.z <= r.z1;
    if (inside) {
        level.dense[size_t(cell.z - r.z0) * size_t(r.x1 - r.x0 + 1) + size_t(cell.x - r.x0)] = index;
        return;
    }
    // Outgrown (or first use): lay the table out again over the extent with some room to
    // spare on every side, so that a herd spreading out does not relay it cell by cell.
    const CellRange& e = level.extent;
    const int32_t marginX = std::max<int32_t>(4, (e.x1 - e.x0) / 4);
    const int32_t marginZ = std::max<int32_t>(4, (e.z1 - e.z0) / 4);
    const CellRange grown{e.x0 - marginX, e.z0 - marginZ, e.x1 + marginX, e.z1 + marginZ};
    level.dense.clear();
    if (grown.count() > kDenseTableLimit) return;
    level.denseRange = grown;
    const size_t width = size_t(grown.x1 - grown.x0 + 1);
    level.dense.assign(size_t(grown.count()), -1);
    for (const int32_t c : level.cells) {
        const Cell& other = _cells[c];
        level.dense[size_t(other.z - grown.z0) * width + size_t(other.x - grown.x0)] = c;
    }
}

void BroadPhaseGrid::growTable() {
    std::vector<Slot> table(_table.size() * 2);
    const size_t mask = table.size() - 1;
    for (const Slot& s : _table) {
        if (s.cell < 0) continue;
        size_t i = size_t(hashOf(s.level, s.x, s.z)) & mask;
        while (table[i].cell >= 0) i = (i + 1) & mask;
        table[i] = s;
    }
    _table.swap(table);
}

void BroadPhaseGrid::place(uint32_t id) {
    const Aabb& box = _boxes[id];
    const int l = levelFor(box);
    if (l == kLevels) {
        _home[id] = kBig;
        _big.insert(std::lower_bound(_big.begin(), _big.end(), id), id);
        return;
    }
    Level& level = _levels[l];
    const Vec3 centre = (box.min + box.max) * 0.5f;
    const int32_t c = findOrAddCell(l, level.coord(centre.x), level.coord(centre.z));
    _home[id] = c;
    level.reachX = std::max(level.reachX, (box.max.x - box.min.x) * 0.5f);
    level.reachZ = std::max(level.reachZ, (box.max.z - box.min.z) * 0.5f);
    ++level.count;
    std::vector<Entry>& entries = _cells[c].entries;
    Entry e{};
    e.setBox(box);
    e.id = id;
    e.category = _filters[id].category;
    e.collidesWith = _filters[id].collidesWith;
    e.passive = _filters[id].passive;
    e.sphere = _spheres[id];
    entries.insert(std::lower_bound(entries.begin(), entries.end(), id, entryBefore), e);
}

void BroadPhaseGrid::unplace(uint32_t id) {
    const int32_t c = _home[id];
    _home[id] = kAbsent;
    if (c == kBig) {
        _big.erase(std::lower_bound(_big.begin(), _big.end(), id));
        return;
    }
    std::vector<Entry>& entries = _cells[c].entries;
    const auto it = std::lower_bound(entries.begin(), entries.end(), id, entryBefore);
    assert(it != entries.end() && it->id == id);
    entries.erase(it);
    Level& level = _levels[_cells[c].level];
    // An emptied level forgets how wide its boxes were.
    if (--level.count == 0) level.reachX = level.reachZ = 0.0f;
}

void BroadPhaseGrid::insert(uint32_t id, const Aabb& box, const ProxyFilter& filter,
                            const ProxySphere& sphere) {
    if (contains(id)) {
        assert(!"BroadPhaseGrid::insert: id already present");
        return;
    }
    ++_version;
    if (id >= _home.size()) {
        _boxes.resize(id + 1);
        _filters.resize(id + 1);
        _spheres.resize(id + 1);
        _home.resize(id + 1, kAbsent);
    }
    _boxes[id] = box;
    _filters[id] = filter;
    _spheres[id] = sphere;
    place(id);
    ++_proxyCount;
}

void BroadPhaseGrid::update(uint32_t id, const Aabb& box, const ProxySphere& sphere) {
    if (!contains(id)) {
        assert(!"BroadPhaseGrid::update: id not present");
        return;
    }
    ++_version;
    const int32_t c = _home[id];
    _boxes[id] = box;
    _spheres[id] = sphere;
    // The common case: an agent that moved a little and keeps its cell.
    if (c != kBig) {
        Cell& cell = _cells[c];
        const int l = levelFor(box);
        Level& level = _levels[cell.level];
        const Vec3 centre = (box.min + box.max) * 0.5f;
        if (l == cell.level && level.coord(centre.x) == cell.x && level.coord(centre.z) == cell.z) {
            level.reachX = std::max(level.reachX, (box.max.x - box.min.x) * 0.5f);
            level.reachZ = std::max(level.reachZ, (box.max.z - box.min.z) * 0.5f);
            const auto it = std::lower_bound(cell.entries.begin(), cell.entries.end(), id, entryBefore);
            assert(it != cell.entries.end() && it->id == id);
            it->setBox(box);
            it->sphere = sphere;
            return;
        }
    } else if (levelFor(box) == kLevels) {
        return;
    }
    unplace(id);
    place(id);
}

void BroadPhaseGrid::setFilter(uint32_t id, const ProxyFilter& filter) {
    if (!contains(id)) {
        assert(!"BroadPhaseGrid::setFilter: id not present");
        return;
    }
    ++_version;
    _filters[id] = filter;
    const int32_t c = _home[id];
    if (c == kBig) return;
    std::vector<Entry>& entries = _cells[c].entries;
    const auto it = std::lower_bound(entries.begin(), entries.end(), id, entryBefore);
    assert(it != entries.end() && it->id == id);
    it->category = filter.category;
    it->collidesWith = filter.collidesWith;
    it->passive = filter.passive;
}

void BroadPhaseGrid::remove(uint32_t id) {
    if (!contains(id)) {
        assert(!"BroadPhaseGrid::remove: id not present");
        return;
    }
    ++_version;
    unplace(id);
    --_proxyCount;
}

void BroadPhaseGrid::clear() {
    ++_version;
    for (Cell& cell : _cells) cell.entries.clear();
    for (Level& level : _levels) {
        level.count = 0;
        level.reachX = level.reachZ = 0.0f;
    }
    _big.clear();
    std::fill(_home.begin(), _home.end(), kAbsent);
    _proxyCount = 0;
}

void BroadPhaseGrid::mergeRuns(std::vector<uint32_t>& out, size_t base) {
    // _runStarts holds the start of every run; the last run ends at out.size().
    size_t runs = _runStarts.size();
    if (out.size() - base < 2 || runs < 2) return;
    // Each id occurs once, so a bitmap over the ids found sorts them in a couple of passes.
    if (_sorter.sort(out.data() + base, out.size() - base)) return;
    _runStarts.push_back(out.size());
    _scratch.resize(out.size() - base);
    // Bottom-up pairwise merging between `out` and the scratch buffer.
    std::vector<uint32_t>* from = &out;
    std::vector<uint32_t>* to = &_scratch;
    size_t fromBase = base;
    size_t toBase = 0;
    while (runs > 1) {
        size_t written = 0;
        for (size_t r = 0; r < runs; r += 2) {
            const size_t begin = _runStarts[r] - base;
            const size_t middle = _runStarts[std::min(r + 1, runs)] - base;
            const size_t end = _runStarts[std::min(r + 2, runs)] - base;
            const uint32_t* source = from->data() + fromBase;
            mergeWithoutBranches(source + begin, source + middle, source + middle, source + end,
                                 to->data() + toBase + begin);
            _runStarts[written++] = begin + base;
        }
        _runStarts[written] = out.size();
        runs = written;
        std::swap(from, to);
        std::swap(fromBase, toBase);
    }
    if (from != &out) std::copy(_scratch.begin(), _scratch.end(), out.begin() + base);
}
