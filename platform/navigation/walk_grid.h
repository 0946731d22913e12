#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/math/footprint_rect.h"
#include "platform/math/math_types.h"

// A uniform grid over the XZ plane that says where an agent of a given radius may stand.
// A cell is walkable when its centre lies on a walkable area and farther than the agent radius
// from every obstacle footprint. Points are Vec2(x, z). Queries never allocate; findPath reuses
// the grid's own search buffers, so one grid serves one caller at a time.
class WalkGrid {
public:
    static constexpr float kDefaultCellSize = 0.25f;
    // Beyond this a build is refused: it guards against a stray huge area, not a real field
    // (50 x 50 units at 0.25 is 40,000 cells; the limit costs about 80 MB).
    static constexpr int64_t kMaxCells = int64_t(1) << 22;

    struct Cell {
        int x = 0;
        int z = 0;
        bool operator==(const Cell& other) const { return x == other.x && z == other.z; }
    };

    class Builder {
    public:
        Builder& setCellSize(float size);
        Builder& setAgentRadius(float radius);
        Builder& addWalkable(const FootprintRect& area);
        Builder& addObstacle(const FootprintRect& footprint);
        // Forgets areas and obstacles, keeps the cell size and agent radius.
        void clear();

        float cellSize() const { return _cellSize; }
        float agentRadius() const { return _agentRadius; }

        WalkGrid build() const;
        // Rebuilds an existing grid and keeps its buffers, for a surface rebuilt every level.
        void buildInto(WalkGrid& grid) const;

    private:
        float _cellSize = kDefaultCellSize;
        float _agentRadius = 0;
        std::vector<FootprintRect> _walkable;
        std::vector<FootprintRect> _obstacles;
    };

    float cellSize() const { return _cellSize; }
    float agentRadius() const { return _agentRadius; }
    int width() const { return _width; }
    int height() const { return _height; }
    // World XZ of the corner of cell (0, 0); cell (x, z) spans origin + [x, x + 1) * cellSize.
    Vec2 origin() const { return _origin; }
    int walkableCellCount() const { return _walkableCount; }

    bool cellWalkable(int x, int z) const;
    Vec2 cellCenter(int x, int z) const;
    std::optional<Cell> cellAt(const Vec2& xz) const {
        const float fx = (xz.x - _origin.x) / _cellSize;
        const float fz = (xz.y - _origin.y) / _cellSize;
        // Written so that NaN fails too.
        if (!(fx >= 0.0f && fx < float(_width) && fz >= 0.0f && fz < float(_height))) return std::nullopt;
        // A value just below the width can round up to it in the division above.
        return Cell{std::min(int(fx), _width - 1), std::min(int(fz), _height - 1)};
    }

    // Calls fn(x, z, walkable) for every cell, row by row from z = 0.
    template <class Fn>
    void forEachCell(Fn&& fn) const {
        for (int z = 0; z < _height; ++z)
            for (int x = 0; x < _width; ++x) fn(x, z, _walkable[index(x, z)] != 0);
    }

    // The per-frame check of every agent: a division and a table read.
    bool isWalkable(const Vec2& xz) const {
        const std::optional<Cell> c = cellAt(xz);
        return c && _walkable[index(c->x, c->z)] != 0;
    }

    // A walkable point returns itself. Otherwise the nearest walkable cell is found ring by ring
    // and the query is clamped into that cell, but never past the cell's centre towards a blocked
    // or missing neighbour: the result keeps the agent radius from an obstacle on that side and
    // always reads as walkable. Empty when no cell is walkable or the query is not finite.
    std::optional<Vec2> nearestWalkable(const Vec2& xz) const;

    // True when every cell the segment touches is walkable. A segment through the shared corner
    // of cells counts as touching all of them, so it cannot slip between two blocked diagonals.
    bool lineWalkable(const Vec2& a, const Vec2& b) const;

    // Moves both ends to their nearest walkable points, searches the cells with A* and pulls the
    // path straight: a corner stays only where the line past it would touch a blocked cell.
    // When the two ends see each other no search runs. `out` runs from the moved start to the
    // moved goal; it is left empty and false returned when the two are not connected.
    bool findPath(const Vec2& from, const Vec2& to, std::vector<Vec2>& out);

    // The cell sequence behind findPath, both end cells included: 8-connected, diagonal steps
    // only between two walkable side cells, steps costing 1 and sqrt(2), octile heuristic. The
    // A* runs over jump points, so among paths of equal cost it settles on its own choice; ties
    // in the open list go by f, then h, then cell index, the same on every build.
    bool findCellPath(const Vec2& from, const Vec2& to, std::vector<Cell>& out);

private:
    struct SearchNode {
        float g = 0;
        int32_t parent = -1;
        // 2 * search number while open, one more once closed; older values mean unseen.
        uint32_t mark = 0;
    };
    // Ordered by f, then h, then cell: a total order, so the pop order is the same on every
    // standard library. f and h are never negative, so their bit patterns order like the values.
    struct OpenEntry {
        uint64_t key;
        int32_t cell;
    };

    int32_t index(int x, int z) const { return z * _width + x; }
    bool walkableAt(int32_t cell) const { return _walkable[cell] != 0; }
    Cell cellOfIndex(int32_t cell) const { return Cell{cell % _width, cell / _width}; }
    // Cell of a point already known to be finite; clamped into the grid.
    Cell clampedCellOf(const Vec2& xz) const;
    double coreDistanceSq(int x, int z, const Vec2& xz, Vec2& nearest) const;
    double distanceSqBeyondBlock(const Vec2& xz, const Cell& centre, int radius) const;

    void clearCells();
    void rasterise(const std::vector<FootprintRect>& walkable, const std::vector<FootprintRect>& obstacles);
    void fillPadded();
    void labelRegions();
    int32_t regionOf(int32_t cell) const;
    void computeMoves();

    uint32_t nextStamp();
    static int stepIndex(int dx, int dz);
    bool hasForcedNeighbour(int32_t cell, int dx, int dz) const;
    int32_t jumpStraight(int32_t cell, int k, int32_t goal) const;
    int32_t jumpDiagonal(int32_t cell, int k, int32_t goal) const;
    unsigned prunedMoves(int32_t cell, int dx, int dz) const;
    bool search(int32_t start, int32_t goal);
    void collectCellPath(int32_t goal);
    float heuristic(int32_t cell, int32_t goal) const;
    static bool openAfter(const OpenEntry& a, const OpenEntry& b);
    void pushOpen(int32_t cell, float g, int32_t goal);
    void smoothInto(const Vec2& start, const Vec2& goal, std::vector<Vec2>& out) const;

    float _cellSize = kDefaultCellSize;
    float _agentRadius = 0;
    Vec2 _origin{0, 0};
    int _width = 0;
    int _height = 0;
    int _walkableCount = 0;
    std::vector<uint8_t> _walkable;
    // The cells again inside a blocked border one cell wide.
    std::vector<uint8_t> _padded;
    // Connected areas over _padded (4-connected, which is what 8 steps without corner cutting
    // can reach); -1 for blocked cells. A search between two areas fails before it starts.
    std::vector<int32_t> _region;
    // Bit k is set when step k of kSteps is a legal move out of the cell (the target walkable
    // and, for a diagonal, both side cells too), so the search needs no bounds checks.
    std::vector<uint8_t> _moves;
    int32_t _stepOffset[8] = {};

    std::vector<SearchNode> _nodes;
    std::vector<OpenEntry> _open;
    std::vector<int32_t> _jumpPath;
    std::vector<int32_t> _cellPath;
    uint32_t _stamp = 0;

    friend class Builder;
};
