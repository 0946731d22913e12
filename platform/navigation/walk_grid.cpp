#include "platform/navigation/walk_grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/core/log.h"

namespace {
constexpr float kDiagonalCost = 1.41421356f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// A nearest point stays this fraction of a cell inside its cell, so rounding cannot carry it
// over a boundary into a blocked neighbour.
constexpr float kInsetFraction = 1e-3f;
// Crossings of the two axes closer than this fraction of a cell are treated as passing
// through the corner itself.
constexpr float kCornerFraction = 1e-4f;

struct Step {
    int dx, dz;
    float cost;
};
constexpr Step kSteps[8] = {{1, 0, 1.0f},           {-1, 0, 1.0f},          {0, 1, 1.0f},
                            {0, -1, 1.0f},          {1, 1, kDiagonalCost},  {-1, 1, kDiagonalCost},
                            {1, -1, kDiagonalCost}, {-1, -1, kDiagonalCost}};

bool isFinite(const Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

struct CellRange {
    int x0, z0, x1, z1;
    bool empty() const { return x0 > x1 || z0 > z1; }
};

uint32_t bitsOf(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
}  // namespace

WalkGrid::Builder& WalkGrid::Builder::setCellSize(float size) {
    if (!(std::isfinite(size) && size > 0)) {
        Log::error("WalkGrid: cell size must be a positive number, got " + std::to_string(size) +
                   "; keeping " + std::to_string(_cellSize));
        return *this;
    }
    _cellSize = size;
    return *this;
}

WalkGrid::Builder& WalkGrid::Builder::setAgentRadius(float radius) {
    if (!(std::isfinite(radius) && radius >= 0)) {
        Log::error("WalkGrid: agent radius must be zero or more, got " + std::to_string(radius) +
                   "; keeping " + std::to_string(_agentRadius));
        return *this;
    }
    _agentRadius = radius;
    return *this;
}

WalkGrid::Builder& WalkGrid::Builder::addWalkable(const FootprintRect& area) {
    if (!area.isValid()) {
        Log::error("WalkGrid: skipped a walkable area with a non-finite or negative size");
        return *this;
    }
    _walkable.push_back(area);
    return *this;
}

WalkGrid::Builder& WalkGrid::Builder::addObstacle(const FootprintRect& footprint) {
    if (!footprint.isValid()) {
        Log::error("WalkGrid: skipped an obstacle with a non-finite or negative size");
        return *this;
    }
    _obstacles.push_back(footprint);
    return *this;
}

void WalkGrid::Builder::clear() {
    _walkable.clear();
    _obstacles.clear();
}

WalkGrid WalkGrid::Builder::build() const {
    WalkGrid grid;
    buildInto(grid);
    return grid;
}

void WalkGrid::Builder::buildInto(WalkGrid& grid) const {
    grid.clearCells();
    grid._cellSize = _cellSize;
    grid._agentRadius = _agentRadius;
    if (_walkable.empty()) return;

    Vec2 lo(kInfinity), hi(-kInfinity);
    for (const FootprintRect& area : _walkable) {
        const Vec2 e = area.boundsExtents();
        lo = glm::min(lo, area.center - e);
        hi = glm::max(hi, area.center + e);
    }
    const double w = std::max(1.0, std::ceil(double(hi.x - lo.x) / _cellSize));
    const double h = std::max(1.0, std::ceil(double(hi.y - lo.y) / _cellSize));
    if (w * h > double(kMaxCells)) {
        Log::error("WalkGrid: walkable areas span " + std::to_string(hi.x - lo.x) + " x " +
                   std::to_string(hi.y - lo.y) + " units, too many cells of size " +
                   std::to_string(_cellSize) + " (the limit is " + std::to_string(kMaxCells) +
                   "); the grid stays empty");
        return;
    }
    grid._origin = lo;
    grid._width = int(w);
    grid._height = int(h);
    grid.rasterise(_walkable, _obstacles);
}

void WalkGrid::clearCells() {
    _origin = Vec2(0, 0);
    _width = 0;
    _height = 0;
    _walkableCount = 0;
    _walkable.clear();
    _padded.clear();
    _region.clear();
    _moves.clear();
    _nodes.clear();
    _open.clear();
    _jumpPath.clear();
    _cellPath.clear();
}

void WalkGrid::rasterise(const std::vector<FootprintRect>& walkable,
                         const std::vector<FootprintRect>& obstacles) {
    const size_t count = size_t(_width) * size_t(_height);
    _walkable.assign(count, 0);

    // Cells whose centres may fall inside [lo, hi], one cell of slack each way for rounding;
    // the exact test on each centre decides.
    auto rangeOf = [this](const Vec2& lo, const Vec2& hi) {
        const Vec2 a = (lo - _origin) / _cellSize - 0.5f;
        const Vec2 b = (hi - _origin) / _cellSize - 0.5f;
        CellRange r;
        r.x0 = int(std::clamp(std::ceil(a.x) - 1.0f, 0.0f, float(_width)));
        r.z0 = int(std::clamp(std::ceil(a.y) - 1.0f, 0.0f, float(_height)));
        r.x1 = int(std::clamp(std::floor(b.x) + 1.0f, -1.0f, float(_width - 1)));
        r.z1 = int(std::clamp(std::floor(b.y) + 1.0f, -1.0f, float(_height - 1)));
        return r;
    };

    for (const FootprintRect& area : walkable) {
        const Vec2 e = area.boundsExtents();
        const CellRange r = rangeOf(area.center - e, area.center + e);
        if (r.empty()) continue;
        const FootprintRect::Turned t = area.turned();
        for (int z = r.z0; z <= r.z1; ++z)
            for (int x = r.x0; x <= r.x1; ++x)
                if (t.contains(cellCenter(x, z))) _walkable[index(x, z)] = 1;
    }

    for (const FootprintRect& obstacle : obstacles) {
        const Vec2 e = obstacle.boundsExtents() + Vec2(_agentRadius);
        const CellRange r = rangeOf(obstacle.center - e, obstacle.center + e);
        if (r.empty()) continue;
        const FootprintRect::Turned t = obstacle.turned();
        for (int z = r.z0; z <= r.z1; ++z)
            for (int x = r.x0; x <= r.x1; ++x)
                if (t.distanceTo(cellCenter(x, z)) <= _agentRadius) _walkable[index(x, z)] = 0;
    }

    _walkableCount = int(std::count(_walkable.begin(), _walkable.end(), uint8_t(1)));
    fillPadded();
    labelRegions();
    computeMoves();
    _nodes.assign(count, SearchNode{});
    _stamp = 0;
}

// Both passes below read a copy of the cells with a blocked border of one cell, so that every
// cell has eight neighbours to look at and no bounds need checking.
void WalkGrid::fillPadded() {
    const int stride = _width + 2;
    _padded.assign(size_t(stride) * size_t(_height + 2), 0);
    for (int z = 0; z < _height; ++z)
        std::copy_n(_walkable.begin() + index(0, z), _width, _padded.begin() + (z + 1) * stride + 1);
}

void WalkGrid::labelRegions() {
    const int32_t stride = _width + 2;
    const int32_t around[4] = {1, -1, stride, -stride};
    _region.assign(_padded.size(), -1);
    std::vector<int32_t> stack;
    int32_t next = 0;
    for (int32_t seed = 0; seed < int32_t(_padded.size()); ++seed) {
        if (!_padded[seed] || _region[seed] >= 0) continue;
        _region[seed] = next;
        stack.push_back(seed);
        while (!stack.empty()) {
            const int32_t p = stack.back();
            stack.pop_back();
            for (const int32_t step : around) {
                const int32_t n = p + step;
                if (!_padded[n] || _region[n] >= 0) continue;
                _region[n] = next;
                stack.push_back(n);
            }
        }
        ++next;
    }
}

int32_t WalkGrid::regionOf(int32_t cell) const {
    const Cell c = cellOfIndex(cell);
    return _region[(c.z + 1) * (_width + 2) + c.x + 1];
}

void WalkGrid::computeMoves() {
    _moves.assign(_walkable.size(), 0);
    for (int k = 0; k < 8; ++k) _stepOffset[k] = kSteps[k].dz * _width + kSteps[k].dx;
    const int32_t stride = _width + 2;
    for (int z = 0; z < _height; ++z) {
        const uint8_t* row = _padded.data() + (z + 1) * stride + 1;
        uint8_t* out = _moves.data() + index(0, z);
        for (int x = 0; x < _width; ++x) {
            const uint8_t* p = row + x;
            if (!*p) continue;
            const unsigned e = p[1], w = p[-1], n = p[stride], s = p[-stride];
            const unsigned ne = e & n & p[stride + 1], nw = w & n & p[stride - 1];
            const unsigned se = e & s & p[-stride + 1], sw = w & s & p[-stride - 1];
            out[x] = uint8_t(e | w << 1 | n << 2 | s << 3 | ne << 4 | nw << 5 | se << 6 | sw << 7);
        }
    }
}

bool WalkGrid::cellWalkable(int x, int z) const {
    if (x < 0 || z < 0 || x >= _width || z >= _height) return false;
    return _walkable[index(x, z)] != 0;
}

Vec2 WalkGrid::cellCenter(int x, int z) const {
    return _origin + Vec2(float(x) + 0.5f, float(z) + 0.5f) * _cellSize;
}

WalkGrid::Cell WalkGrid::clampedCellOf(const Vec2& xz) const {
    const float fx = std::clamp((xz.x - _origin.x) / _cellSize, 0.0f, float(_width - 1));
    const float fz = std::clamp((xz.y - _origin.y) / _cellSize, 0.0f, float(_height - 1));
    return Cell{int(fx), int(fz)};
}

double WalkGrid::coreDistanceSq(int x, int z, const Vec2& xz, Vec2& nearest) const {
    const Vec2 c = cellCenter(x, z);
    const float reach = _cellSize * (0.5f - kInsetFraction);
    const Vec2 lo(c.x - (cellWalkable(x - 1, z) ? reach : 0.0f),
                  c.y - (cellWalkable(x, z - 1) ? reach : 0.0f));
    const Vec2 hi(c.x + (cellWalkable(x + 1, z) ? reach : 0.0f),
                  c.y + (cellWalkable(x, z + 1) ? reach : 0.0f));
    nearest = glm::clamp(xz, lo, hi);
    // In double: a query far off the field would overflow a float square.
    const double dx = double(xz.x) - nearest.x, dz = double(xz.y) - nearest.y;
    return dx * dx + dz * dz;
}

// Lower bound on the squared distance from xz to any cell outside the square of cells within
// `radius` of `centre`. Such cells lie in the grid beyond one of the square's sides; only sides
// that stop short of the grid's edge have cells beyond them.
double WalkGrid::distanceSqBeyondBlock(const Vec2& xz, const Cell& centre, int radius) const {
    const double h = _cellSize;
    const double gx0 = _origin.x, gz0 = _origin.y;
    const double gx1 = gx0 + _width * h, gz1 = gz0 + _height * h;
    const double qx = xz.x, qz = xz.y;
    auto toBox = [&](double x0, double z0, double x1, double z1) {
        const double dx = std::max({x0 - qx, 0.0, qx - x1}), dz = std::max({z0 - qz, 0.0, qz - z1});
        return dx * dx + dz * dz;
    };
    double bound = kInfinity;
    if (centre.x - radius > 0) bound = std::min(bound, toBox(gx0, gz0, gx0 + (centre.x - radius) * h, gz1));
    if (centre.x + radius < _width - 1)
        bound = std::min(bound, toBox(gx0 + (centre.x + radius + 1) * h, gz0, gx1, gz1));
    if (centre.z - radius > 0) bound = std::min(bound, toBox(gx0, gz0, gx1, gz0 + (centre.z - radius) * h));
    if (centre.z + radius < _height - 1)
        bound = std::min(bound, toBox(gx0, gz0 + (centre.z + radius + 1) * h, gx1, gz1));
    return bound;
}

std::optional<Vec2> WalkGrid::nearestWalkable(const Vec2& xz) const {
    if (_walkableCount == 0 || !isFinite(xz)) return std::nullopt;
    if (isWalkable(xz)) return xz;

    const Cell centre = clampedCellOf(xz);
    double bestSq = kInfinity;
    Vec2 best = xz;
    // Squared distance from the query to the span [lo, lo + cell) along one axis.
    auto spanSq = [this](float q, float origin, int cell) {
        const double lo = double(origin) + double(cell) * _cellSize;
        const double d = std::max({lo - q, 0.0, double(q) - (lo + _cellSize)});
        return d * d;
    };
    auto visit = [&](int x, int z, double zSq) {
        if (!_walkable[index(x, z)] || zSq + spanSq(xz.x, _origin.x, x) >= bestSq) return;
        Vec2 p;
        const double dSq = coreDistanceSq(x, z, xz, p);
        if (dSq < bestSq) {
            bestSq = dSq;
            best = p;
        }
    };
    auto visitRow = [&](int z, int x0, int x1) {
        if (z < 0 || z >= _height) return;
        const double zSq = spanSq(xz.y, _origin.y, z);
        if (zSq >= bestSq) return;
        for (int x = std::max(x0, 0); x <= std::min(x1, _width - 1); ++x) visit(x, z, zSq);
    };
    auto visitColumn = [&](int x, int z0, int z1) {
        if (x < 0 || x >= _width || spanSq(xz.x, _origin.x, x) >= bestSq) return;
        for (int z = std::max(z0, 0); z <= std::min(z1, _height - 1); ++z)
            visit(x, z, spanSq(xz.y, _origin.y, z));
    };

    visitRow(centre.z, centre.x, centre.x);
    for (int k = 1; distanceSqBeyondBlock(xz, centre, k - 1) < bestSq; ++k) {
        visitRow(centre.z - k, centre.x - k, centre.x + k);
        visitRow(centre.z + k, centre.x - k, centre.x + k);
        visitColumn(centre.x - k, centre.z - k + 1, centre.z + k - 1);
        visitColumn(centre.x + k, centre.z - k + 1, centre.z + k - 1);
    }
    return best;
}

bool WalkGrid::lineWalkable(const Vec2& a, const Vec2& b) const {
    const std::optional<Cell> ca = cellAt(a), cb = cellAt(b);
    if (!ca || !cb || !cellWalkable(ca->x, ca->z) || !cellWalkable(cb->x, cb->z)) return false;

    const Vec2 d = b - a;
    const int sx = d.x > 0 ? 1 : -1, sz = d.y > 0 ? 1 : -1;
    int nx = std::abs(cb->x - ca->x), nz = std::abs(cb->z - ca->z);
    // Parameter t along the segment at which it next crosses a vertical / horizontal cell line.
    auto firstCrossing = [this](float from, float delta, int cell, int step, float origin) {
        if (delta == 0.0f) return kInfinity;
        const float line = origin + float(cell + (step > 0 ? 1 : 0)) * _cellSize;
        return (line - from) / delta;
    };
    float tx = firstCrossing(a.x, d.x, ca->x, sx, _origin.x);
    float tz = firstCrossing(a.y, d.y, ca->z, sz, _origin.y);
    const float dtx = d.x == 0.0f ? kInfinity : _cellSize / std::abs(d.x);
    const float dtz = d.y == 0.0f ? kInfinity : _cellSize / std::abs(d.y);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    const float cornerT = length > 0 ? kCornerFraction * _cellSize / length : 0.0f;

    int x = ca->x, z = ca->z;
    // Counting the crossings left, rather than trusting t, always ends on b's cell.
    while (nx > 0 || nz > 0) {
        if (nx > 0 && nz > 0 && std::abs(tx - tz) <= cornerT) {
            if (!cellWalkable(x + sx, z) || !cellWalkable(x, z + sz)) return false;
            x += sx;
            z += sz;
            tx += dtx;
            tz += dtz;
            --nx;
            --nz;
        } else if (nz == 0 || (nx > 0 && tx < tz)) {
            x += sx;
            tx += dtx;
            --nx;
        } else {
            z += sz;
            tz += dtz;
            --nz;
        }
        if (!cellWalkable(x, z)) return false;
    }
    return true;
}

uint32_t WalkGrid::nextStamp() {
    if (++_stamp >= 0x7fffffffu) {
        for (SearchNode& n : _nodes) n = SearchNode{};
        _stamp = 1;
    }
    return _stamp;
}

float WalkGrid::heuristic(int32_t cell, int32_t goal) const {
    const Cell a = cellOfIndex(cell), b = cellOfIndex(goal);
    const float dx = float(std::abs(a.x - b.x)), dz = float(std::abs(a.z - b.z));
    return std::max(dx, dz) + (kDiagonalCost - 1.0f) * std::min(dx, dz);
}

bool WalkGrid::openAfter(const OpenEntry& a, const OpenEntry& b) {
    if (a.key != b.key) return a.key > b.key;
    return a.cell > b.cell;
}

void WalkGrid::pushOpen(int32_t cell, float g, int32_t goal) {
    const float h = heuristic(cell, goal);
    _open.push_back(OpenEntry{uint64_t(bitsOf(g + h)) << 32 | bitsOf(h), cell});
    std::push_heap(_open.begin(), _open.end(), openAfter);
}

int WalkGrid::stepIndex(int dx, int dz) {
    static constexpr int kIndex[3][3] = {{7, 3, 6}, {1, -1, 0}, {5, 2, 4}};
    return kIndex[dz + 1][dx + 1];
}

// Moving straight along (dx, dz) into `cell`, a side cell that is open while the cell beside
// the one we came from is blocked can only be reached well through `cell`: the jump stops here.
bool WalkGrid::hasForcedNeighbour(int32_t cell, int dx, int dz) const {
    const Cell c = cellOfIndex(cell);
    if (dz == 0)
        return (cellWalkable(c.x, c.z + 1) && !cellWalkable(c.x - dx, c.z + 1)) ||
               (cellWalkable(c.x, c.z - 1) && !cellWalkable(c.x - dx, c.z - 1));
    return (cellWalkable(c.x + 1, c.z) && !cellWalkable(c.x + 1, c.z - dz)) ||
           (cellWalkable(c.x - 1, c.z) && !cellWalkable(c.x - 1, c.z - dz));
}

int32_t WalkGrid::jumpStraight(int32_t cell, int k, int32_t goal) const {
    const int32_t offset = _stepOffset[k];
    const unsigned bit = 1u << k;
    for (;;) {
        if (!(_moves[cell] & bit)) return -1;
        cell += offset;
        if (cell == goal || hasForcedNeighbour(cell, kSteps[k].dx, kSteps[k].dz)) return cell;
    }
}

// A diagonal never has forced neighbours when corners cannot be cut; it stops where one of its
// two straight components finds something.
int32_t WalkGrid::jumpDiagonal(int32_t cell, int k, int32_t goal) const {
    const int32_t offset = _stepOffset[k];
    const unsigned bit = 1u << k;
    const int kx = stepIndex(kSteps[k].dx, 0), kz = stepIndex(0, kSteps[k].dz);
    for (;;) {
        if (!(_moves[cell] & bit)) return -1;
        cell += offset;
        if (cell == goal || jumpStraight(cell, kx, goal) >= 0 || jumpStraight(cell, kz, goal) >= 0)
            return cell;
    }
}

// The directions worth trying out of a jump point reached along (dx, dz); every move from the start.
unsigned WalkGrid::prunedMoves(int32_t cell, int dx, int dz) const {
    const unsigned legal = _moves[cell];
    if (dx == 0 && dz == 0) return legal;
    if (dx != 0 && dz != 0)
        return legal & ((1u << stepIndex(dx, 0)) | (1u << stepIndex(0, dz)) | (1u << stepIndex(dx, dz)));
    const Cell c = cellOfIndex(cell);
    unsigned wanted = 1u << stepIndex(dx, dz);
    for (const int side : {1, -1}) {
        // The side cell and the diagonal past it, when the way round behind us is blocked.
        const int sx = dz != 0 ? side : 0, sz = dx != 0 ? side : 0;
        if (cellWalkable(c.x + sx, c.z + sz) && !cellWalkable(c.x + sx - dx, c.z + sz - dz))
            wanted |= (1u << stepIndex(sx, sz)) | (1u << stepIndex(dx + sx, dz + sz));
    }
    return legal & wanted;
}

// A* over jump points (the symmetric stretches of open ground are crossed by straight scans
// instead of heap operations). It finds a path of the same optimal cost as A* over every cell.
bool WalkGrid::search(int32_t start, int32_t goal) {
    _cellPath.clear();
    if (regionOf(start) != regionOf(goal)) return false;

    const uint32_t open = 2 * nextStamp(), closed = open + 1;
    _open.clear();
    _nodes[start] = SearchNode{0.0f, -1, open};
    pushOpen(start, 0.0f, goal);

    while (!_open.empty()) {
        std::pop_heap(_open.begin(), _open.end(), openAfter);
        const int32_t current = _open.back().cell;
        _open.pop_back();
        SearchNode& node = _nodes[current];
        if (node.mark == closed) continue;
        node.mark = closed;
        if (current == goal) {
            collectCellPath(goal);
            return true;
        }

        const Cell c = cellOfIndex(current);
        int dx = 0, dz = 0;
        if (node.parent >= 0) {
            const Cell p = cellOfIndex(node.parent);
            dx = (c.x > p.x) - (c.x < p.x);
            dz = (c.z > p.z) - (c.z < p.z);
        }
        const float g = node.g;
        for (unsigned moves = prunedMoves(current, dx, dz); moves != 0; moves &= moves - 1) {
            const int k = __builtin_ctz(moves);
            const bool diagonal = kSteps[k].dx != 0 && kSteps[k].dz != 0;
            const int32_t next = diagonal ? jumpDiagonal(current, k, goal) : jumpStraight(current, k, goal);
            if (next < 0) continue;
            const Cell n = cellOfIndex(next);
            const int steps = std::max(std::abs(n.x - c.x), std::abs(n.z - c.z));
            const float ng = g + float(steps) * kSteps[k].cost;
            SearchNode& target = _nodes[next];
            if (target.mark == closed || (target.mark == open && ng >= target.g)) continue;
            target = SearchNode{ng, current, open};
            pushOpen(next, ng, goal);
        }
    }
    return false;
}

// Jump points are joined by straight or diagonal runs; the cells between them are filled in.
void WalkGrid::collectCellPath(int32_t goal) {
    _jumpPath.clear();
    for (int32_t c = goal; c >= 0; c = _nodes[c].parent) _jumpPath.push_back(c);
    std::reverse(_jumpPath.begin(), _jumpPath.end());
    _cellPath.push_back(goal);
    for (int32_t c = goal; _nodes[c].parent >= 0; c = _nodes[c].parent) {
        const Cell to = cellOfIndex(c), from = cellOfIndex(_nodes[c].parent);
        const int dx = (from.x > to.x) - (from.x < to.x), dz = (from.z > to.z) - (from.z < to.z);
        Cell walk = to;
        while (!(walk == from)) {
            walk.x += dx;
            walk.z += dz;
            _cellPath.push_back(index(walk.x, walk.z));
        }
    }
    std::reverse(_cellPath.begin(), _cellPath.end());
}

bool WalkGrid::findCellPath(const Vec2& from, const Vec2& to, std::vector<Cell>& out) {
    out.clear();
    const std::optional<Vec2> start = nearestWalkable(from);
    const std::optional<Vec2> goal = nearestWalkable(to);
    if (!start || !goal) return false;
    const Cell s = clampedCellOf(*start), g = clampedCellOf(*goal);
    if (!search(index(s.x, s.z), index(g.x, g.z))) return false;
    for (const int32_t c : _cellPath) out.push_back(cellOfIndex(c));
    return true;
}

bool WalkGrid::findPath(const Vec2& from, const Vec2& to, std::vector<Vec2>& out) {
    out.clear();
    const std::optional<Vec2> start = nearestWalkable(from);
    const std::optional<Vec2> goal = nearestWalkable(to);
    if (!start || !goal) return false;
    if (lineWalkable(*start, *goal)) {
        out.push_back(*start);
        out.push_back(*goal);
        return true;
    }
    const Cell s = clampedCellOf(*start), g = clampedCellOf(*goal);
    if (!search(index(s.x, s.z), index(g.x, g.z))) return false;
    smoothInto(*start, *goal, out);
    return true;
}

// Greedy string pulling over the jump points, where the cell path turns: keep walking towards
// the next one while the one after it is still in sight. Two neighbouring jump points are joined
// by a straight or diagonal run of walkable cells that cuts no corner, so they always see each
// other (the moved ends too, being inside the end cells) and the walk never gets stuck.
void WalkGrid::smoothInto(const Vec2& start, const Vec2& goal, std::vector<Vec2>& out) const {
    const size_t n = _jumpPath.size();
    auto pointAt = [&](size_t i) {
        if (i == 0) return start;
        if (i + 1 == n) return goal;
        const Cell c = cellOfIndex(_jumpPath[i]);
        return cellCenter(c.x, c.z);
    };
    out.push_back(start);
    Vec2 anchor = start;
    for (size_t i = 1; i + 1 < n; ++i) {
        if (lineWalkable(anchor, pointAt(i + 1))) continue;
        anchor = pointAt(i);
        out.push_back(anchor);
    }
    out.push_back(goal);
}
