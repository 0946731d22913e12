/*
 * Checks a broad-phase grid of axis-aligned boxes by giving it and a plain map of boxes the same
 * inserts, moves, filter changes and removals, then comparing their answers. The parameterised
 * fixture does this for several cell sizes, drawing its scene from a seeded generator, and
 * compares box queries, sorted queries, rays and pairs. A change must reach both structures with
 * the same values before the next comparison, or they drift apart. The remaining tests build small
 * scenes by hand for cell borders, oversized boxes, ray cut-off, extreme coordinates, cell growth
 * and the spheres kept with proxies.
 */
#include "platform/physics/broad_phase_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/random.h"

namespace {

using Pair = std::pair<uint32_t, uint32_t>;

// The obvious implementation the grid must agree with.
class BruteForceBoxes {
public:
    // Creates the entry if the id is new and otherwise replaces the box alone, so a filter set
    // earlier survives a move, as it must in the grid after update().
    void set(uint32_t id, const Aabb& box) { _boxes[id].box = box; }
    void setFilter(uint32_t id, const ProxyFilter& filter) { _boxes[id].filter = filter; }
    void remove(uint32_t id) { _boxes.erase(id); }
    bool contains(uint32_t id) const { return _boxes.count(id) != 0; }
    size_t size() const { return _boxes.size(); }
    // Throws std::out_of_range for an unknown id, so callers check contains() first. The reference
    // points into the map and sees the next set() of that id.
    const Aabb& at(uint32_t id) const { return _boxes.at(id).box; }

    // Walks the map in id order, so the result is ascending and compares directly with the grid's
    // sorted query. One shared category bit is enough: category 4 matches a query for 6, since 4 &
    // 6 is not zero.
    std::vector<uint32_t> query(const Aabb& q, uint32_t categories) const {
        std::vector<uint32_t> out;
        for (const auto& [id, p] : _boxes) {
            if ((p.filter.category & categories) && p.box.overlaps(q)) out.push_back(id);
        }
        return out;
    }
    // Starting b just after a visits each unordered pair once, and the map's order puts the lower
    // id first.
    std::set<Pair> pairs() const {
        std::set<Pair> out;
        for (auto a = _boxes.begin(); a != _boxes.end(); ++a) {
            for (auto b = std::next(a); b != _boxes.end(); ++b) {
                const ProxyFilter& fa = a->second.filter;
                const ProxyFilter& fb = b->second.filter;
                // Both sides must accept each other. If a has category 1 and accepts everything
                // while b accepts category 2 alone, the pair is dropped because b refuses a.
                if (!(fa.category & fb.collidesWith) || !(fb.category & fa.collidesWith)) continue;
                if (fa.passive && fb.passive) continue;
                if (a->second.box.overlaps(b->second.box)) out.insert({a->first, b->first});
            }
        }
        return out;
    }
    // Clips the interval from 0 to maxDistance against the box's extent on each axis; a hit is
    // whatever leaves it non-empty. From x = -5 along +x, a box spanning x 1 to 2 narrows it to
    // 6..7, while a maxDistance of 5 would leave 6..5, a miss. An origin inside the box gives a
    // negative entry, so t0 stays 0 and the box counts as hit.
    std::set<uint32_t> ray(const Vec3& o, const Vec3& d, float maxDistance, uint32_t categories) const {
        std::set<uint32_t> out;
        for (const auto& [id, p] : _boxes) {
            if (!(p.filter.category & categories)) continue;
            float t0 = 0.0f, t1 = maxDistance;
            bool hit = true;
            for (int i = 0; i < 3 && hit; ++i) {
                // A ray parallel to these two faces can only pass if its origin lies between them,
                // borders included. Dividing instead would give 0/0, a NaN, for an origin exactly
                // on a face.
                if (d[i] == 0.0f) {
                    hit = o[i] >= p.box.min[i] && o[i] <= p.box.max[i];
                    continue;
                }
                float a = (p.box.min[i] - o[i]) / d[i];
                float b = (p.box.max[i] - o[i]) / d[i];
                // With a negative direction component the ray meets the max face first, so entry
                // and exit must be swapped before clipping.
                if (a > b) std::swap(a, b);
                t0 = std::max(t0, a);
                t1 = std::min(t1, b);
                hit = t0 <= t1;
            }
            if (hit) out.insert(id);
        }
        return out;
    }

private:
    struct Proxy {
        Aabb box;
        ProxyFilter filter;
    };
    std::map<uint32_t, Proxy> _boxes;
};

Aabb boxAround(const Vec3& c, const Vec3& half) {
    return Aabb{c - half, c + half};
}

// A herd-like scene: clumps of small boxes, a few larger ones, a ground and fences.
Aabb randomBox(Random& rng) {
    // The upper bound is exclusive, so of twenty kinds one is the ground, one a fence, three are
    // larger boxes and fifteen are clumped unit boxes.
    const int kind = rng.rangeInt(0, 20);
    if (kind == 0) return boxAround(Vec3(0, -0.5f, 0), Vec3(25, 0.5f, 25));
    if (kind == 1) return boxAround(Vec3(rng.rangeFloat(-25, 25), 1, 0), Vec3(0.1f, 1, 25));
    if (kind <= 4) {
        const Vec3 c(rng.rangeFloat(-30, 30), rng.rangeFloat(-1, 3), rng.rangeFloat(-30, 30));
        return boxAround(c, Vec3(rng.rangeFloat(0.5f, 4), rng.rangeFloat(0.1f, 2), rng.rangeFloat(0.5f, 4)));
    }
    // Clump centres lie 8 apart from -16 to 16 on both axes. Offsets reach up to 5, more than half
    // that spacing, so neighbouring clumps can mix.
    const Vec2 clump = Vec2(rng.rangeInt(-2, 3), rng.rangeInt(-2, 3)) * 8.0f;
    const Vec2 offset = rng.insideUnitCircle() * 5.0f;
    return boxAround(Vec3(clump.x + offset.x, rng.rangeFloat(0, 0.5f), clump.y + offset.y), Vec3(0.5f));
}

Aabb randomQueryBox(Random& rng) {
    const Vec3 c(rng.rangeFloat(-35, 35), rng.rangeFloat(-2, 3), rng.rangeFloat(-35, 35));
    const float r = rng.rangeInt(0, 10) == 0 ? rng.rangeFloat(5, 60) : rng.rangeFloat(0, 3);
    return boxAround(c, Vec3(r, rng.rangeFloat(0, 2), r));
}

// Four layers; most proxies pair with everything, some with their own layer only, some with
// every layer but their own (as sheep do); a third are passive (like scenery without a body).
ProxyFilter randomFilter(Random& rng) {
    const uint32_t layer = 1u << rng.rangeInt(0, 4);
    const int kind = rng.rangeInt(0, 6);
    const uint32_t collidesWith = kind == 0 ? layer : kind == 1 ? ~layer : BroadPhaseGrid::kAllCategories;
    return ProxyFilter{layer, collidesWith, rng.rangeInt(0, 3) == 0};
}

uint32_t randomCategories(Random& rng) {
    // The values 1 to 15 are the non-empty subsets of the four layer bits randomFilter hands out,
    // so no query asks for nothing.
    return rng.rangeInt(0, 2) == 0 ? BroadPhaseGrid::kAllCategories : uint32_t(rng.rangeInt(1, 16));
}

class BroadPhaseGridTwin : public testing::TestWithParam<float> {
protected:
    // Each random value is drawn once and handed to both structures; drawing again for the twin
    // would give it a different box.
    void insert(uint32_t id, Random& rng) {
        const Aabb box = randomBox(rng);
        const ProxyFilter filter = randomFilter(rng);
        grid.insert(id, box, filter);
        twin.set(id, box);
        twin.setFilter(id, filter);
    }

    // A failed ASSERT returns from this method only, so the calling test carries on with its next
    // round and may report further failures.
    void checkAgreement(Random& rng) {
        ASSERT_EQ(size_t(grid.proxyCount()), twin.size());
        for (int q = 0; q < 40; ++q) {
            const Aabb box = randomQueryBox(rng);
            const uint32_t categories = randomCategories(rng);
            const std::vector<uint32_t> expected = twin.query(box, categories);

            std::vector<uint32_t> visited;
            grid.query(box, categories, [&](uint32_t id) { visited.push_back(id); });
            // The plain query promises no order, so its ids are sorted before comparing. Sorting
            // keeps repeats, so a proxy reported twice still makes the vectors differ.
            std::sort(visited.begin(), visited.end());
            ASSERT_EQ(visited, expected) << "each overlapping proxy exactly once";

            // The sorted query comes out ascending without any sort, also when filtered.
            std::vector<uint32_t> sorted{999999};
            grid.querySorted(
                box, categories, [](uint32_t id) { return id % 3 != 0; }, sorted);
            // Ids stay below 450, so 999999 cannot be a proxy. It would vanish if querySorted
            // cleared the vector, and move to the end if it sorted the whole of it.
            std::vector<uint32_t> filtered{999999};
            for (const uint32_t id : expected) {
                if (id % 3 != 0) filtered.push_back(id);
            }
            ASSERT_EQ(sorted, filtered) << "appended after what was there";
        }
        for (int r = 0; r < 20; ++r) {
            const Vec3 origin(rng.rangeFloat(-40, 40), rng.rangeFloat(-1, 4), rng.rangeFloat(-40, 40));
            Vec3 dir;
            switch (rng.rangeInt(0, 3)) {
                case 0:
                    dir = Vec3(0, -1, 0);
                    break;
                case 1:
                    dir = Vec3(rng.insideUnitCircle().x, 0, rng.insideUnitCircle().y);
                    break;
                default:
                    dir = Vec3(rng.rangeFloat(-1, 1), rng.rangeFloat(-1, 1), rng.rangeFloat(-1, 1));
                    break;
            }
            // A vector this short may be zero, and normalising zero yields NaN components, so the
            // ray is skipped.
            if (glm::length(dir) < 1e-3f) continue;
            dir = glm::normalize(dir);
            const float maxDistance =
                rng.rangeInt(0, 4) == 0 ? std::numeric_limits<float>::infinity() : rng.rangeFloat(0, 80);
            const uint32_t categories = randomCategories(rng);
            std::set<uint32_t> visited;
            grid.queryRay(origin, dir, maxDistance, categories, [&](uint32_t id) {
                visited.insert(id);
                // Returning the full length leaves the ray uncut, so the boxes behind the first
                // one are reported too and can be matched against the twin's complete set.
                return maxDistance;
            });
            ASSERT_EQ(visited, twin.ray(origin, dir, maxDistance, categories));
        }
        std::set<Pair> pairs;
        int visits = 0;
        grid.findPairs([&](uint32_t a, uint32_t b) {
            ASSERT_LT(a, b);
            pairs.insert({a, b});
            // Counted apart from the set, which would silently swallow a pair reported twice.
            ++visits;
        });
        ASSERT_EQ(size_t(visits), pairs.size()) << "each pair once";
        ASSERT_EQ(pairs, twin.pairs());
    }

    BroadPhaseGrid grid{GetParam()};
    BruteForceBoxes twin;
};

TEST_P(BroadPhaseGridTwin, AgreesWithBruteForceThroughMovesAndRemoves) {
    Random rng(9001);
    for (uint32_t id = 0; id < 400; ++id) insert(id, rng);
    checkAgreement(rng);
    for (int round = 0; round < 6; ++round) {
        // Ids 400 to 449 start out absent, and removed ids can come back here, so the rounds also
        // cover growth and the reuse of an id.
        for (uint32_t id = 0; id < 450; ++id) {
            const int action = rng.rangeInt(0, 12);
            if (!twin.contains(id)) {
                if (action < 6) insert(id, rng);
                continue;
            }
            if (action == 0) {
                grid.remove(id);
                twin.remove(id);
            } else if (action == 1) {
                const Aabb box = randomBox(rng);
                grid.update(id, box);
                twin.set(id, box);
            } else if (action == 2) {
                const ProxyFilter filter = randomFilter(rng);
                grid.setFilter(id, filter);
                twin.setFilter(id, filter);
            } else {
                // Herd motion: a small step, often staying inside the same cell.
                const Vec3 step(rng.rangeFloat(-0.3f, 0.3f), 0, rng.rangeFloat(-0.3f, 0.3f));
                // Both corners move by the same step. The twin supplies the old box because it
                // holds the last one given to the grid.
                const Aabb box{twin.at(id).min + step, twin.at(id).max + step};
                grid.update(id, box);
                twin.set(id, box);
            }
        }
        checkAgreement(rng);
    }
}

// Small cells spread the scene over several levels; large ones keep most boxes on the finest.
INSTANTIATE_TEST_SUITE_P(CellSizes, BroadPhaseGridTwin, testing::Values(2.0f, 0.5f, 1.0f, 3.7f, 16.0f));

TEST(BroadPhaseGrid, ProxyOnCellBordersIsFoundOnce) {
    BroadPhaseGrid grid(2.0f);
    // As wide as a cell and lying exactly on cell borders; the second box touches its corner.
    grid.insert(7, Aabb{Vec3(0, 0, 0), Vec3(2, 1, 2)});
    // The first box ends at x = 2, z = 2, where this one begins, and their heights are equal, so
    // they share just the edge above that point.
    grid.insert(8, Aabb{Vec3(2, 0, 2), Vec3(3, 1, 3)});
    int seen = 0;
    grid.query(Aabb{Vec3(-1, 0, -1), Vec3(5, 1, 5)}, BroadPhaseGrid::kAllCategories,
               [&](uint32_t id) { seen += id == 7 ? 1 : 0; });
    EXPECT_EQ(seen, 1);
    int pairs = 0;
    grid.findPairs([&](uint32_t a, uint32_t b) {
        EXPECT_EQ(a, 7u);
        EXPECT_EQ(b, 8u);
        ++pairs;
    });
    EXPECT_EQ(pairs, 1) << "boxes that touch at a corner overlap";
}

TEST(BroadPhaseGrid, BoxTooLargeForCellsMovesBetweenListsOnUpdate) {
    BroadPhaseGrid grid(2.0f);
    grid.insert(1, Aabb{Vec3(0), Vec3(1)});
    grid.insert(2, Aabb{Vec3(0.5f), Vec3(1.5f)});
    grid.update(1, Aabb{Vec3(-20), Vec3(20)});
    std::vector<uint32_t> out;
    grid.querySorted(
        Aabb{Vec3(10), Vec3(11)}, BroadPhaseGrid::kAllCategories, [](uint32_t) { return true; }, out);
    EXPECT_EQ(out, std::vector<uint32_t>{1});
    // Shrinking back must also take the proxy off wherever the large box was kept; a leftover
    // entry would still answer the query at 10..11 below.
    grid.update(1, Aabb{Vec3(0), Vec3(1)});
    out.clear();
    grid.querySorted(
        Aabb{Vec3(10), Vec3(11)}, BroadPhaseGrid::kAllCategories, [](uint32_t) { return true; }, out);
    EXPECT_TRUE(out.empty());
    grid.remove(1);
    EXPECT_FALSE(grid.contains(1));
    EXPECT_EQ(grid.proxyCount(), 1);
}

TEST(BroadPhaseGrid, RayStopsWhereTheVisitorSaysTheNearestHitIs) {
    BroadPhaseGrid grid(2.0f);
    for (uint32_t i = 0; i < 20; ++i) {
        const Vec3 c(float(i) * 3.0f, 0, 0);
        grid.insert(i, Aabb{c - Vec3(0.5f), c + Vec3(0.5f)});
    }
    std::vector<uint32_t> visited;
    grid.queryRay(Vec3(-5, 0, 0), Vec3(1, 0, 0), 1000.0f, BroadPhaseGrid::kAllCategories, [&](uint32_t id) {
        visited.push_back(id);
        // Box 0 has its near face at x = -0.5, 4.5 from the origin at -5, and box 1 at 2.5, which
        // is 7.5 away. Once the visitor has returned 4.5, box 1 lies beyond the shortened ray.
        return 4.5f + float(id) * 3.0f;  // a hit on the near face of every box
    });
    ASSERT_FALSE(visited.empty());
    EXPECT_EQ(visited.front(), 0u);
    EXPECT_LE(visited.size(), 2u) << "boxes beyond the first hit are not visited";
}

TEST(BroadPhaseGrid, FarAwayAndNonFiniteBoxesDoNotBreakTheGrid) {
    BroadPhaseGrid grid(2.0f);
    // Floats near 1e9 are 64 apart, so adding 1 changes nothing and this box is a single point.
    grid.insert(0, Aabb{Vec3(1e9f), Vec3(1e9f + 1)});
    grid.insert(1, Aabb{Vec3(0), Vec3(1)});
    // Comparisons with NaN are false, so this box overlaps nothing, yet it must still count as a
    // proxy and be removable.
    grid.insert(2, Aabb{Vec3(NAN), Vec3(NAN)});
    std::vector<uint32_t> out;
    grid.querySorted(
        Aabb{Vec3(-1), Vec3(2)}, BroadPhaseGrid::kAllCategories, [](uint32_t) { return true; }, out);
    EXPECT_EQ(out, std::vector<uint32_t>{1});
    grid.remove(2);
    grid.remove(0);
    EXPECT_EQ(grid.proxyCount(), 1);
}

// A coin flung off the field crosses a new cell every few steps; out of the grid's reach it
// must leave no trail of cells behind, and still be found and paired as before.
TEST(BroadPhaseGrid, AProxyFlungFarOutLeavesNoTrailOfCellsAndIsStillFound) {
    BroadPhaseGrid grid(2.0f);
    const Vec3 half(0.3f);
    grid.insert(1, Aabb{-half, half});
    const Vec3 partner(0.2f, 0, -900.0f);
    grid.insert(2, Aabb{partner - half, partner + half});
    // Four updates of 0.5 cross one cell of 2, so the 1000 units travelled would touch about 500
    // cells if the far ones were created as well.
    for (float z = 0; z > -1000.0f; z -= 0.5f)
        grid.update(1, Aabb{Vec3(0, 0, z) - half, Vec3(0, 0, z) + half});
    EXPECT_LE(grid.cellCount(), 70u) << "one cell per 2 units up to the reach, none beyond it";

    const Vec3 at(0, 0, -900.0f);
    grid.update(1, Aabb{at - half, at + half});
    std::vector<uint32_t> out;
    grid.querySorted(
        Aabb{at - Vec3(1), at + Vec3(1)}, BroadPhaseGrid::kAllCategories, [](uint32_t) { return true; }, out);
    EXPECT_EQ(out, (std::vector<uint32_t>{1, 2}));
    int pairs = 0;
    grid.findPairs([&](uint32_t a, uint32_t b) {
        EXPECT_EQ(a, 1u);
        EXPECT_EQ(b, 2u);
        ++pairs;
    });
    EXPECT_EQ(pairs, 1);

    // Back home it lives in a cell again.
    grid.update(1, Aabb{-half, half});
    out.clear();
    grid.querySorted(
        Aabb{-Vec3(1), Vec3(1)}, BroadPhaseGrid::kAllCategories, [](uint32_t) { return true; }, out);
    EXPECT_EQ(out, std::vector<uint32_t>{1});
}

// The sphere handed to a query must be the proxy's latest one, wherever the proxy lives: moved
// within its cell, to another cell, to another level, and to and from the list of big boxes.
TEST(BroadPhaseGrid, QueryHandsEachProxyItsLatestSphere) {
    BroadPhaseGrid grid(2.0f);
    auto boxOf = [](const ProxySphere& s) {
        return Aabb{s.center - Vec3(s.radius), s.center + Vec3(s.radius)};
    };
    const ProxySphere first{Vec3(0.5f, 0, 0.5f), 0.25f};
    grid.insert(7, boxOf(first), ProxyFilter{}, first);
    grid.insert(3, Aabb{Vec3(0), Vec3(1)});
    const ProxySphere moves[] = {
        {Vec3(0.6f, 0, 0.4f), 0.25f},   // same cell
        {Vec3(5.0f, 0, -3.0f), 0.5f},   // another cell
        {Vec3(5.0f, 0, -3.0f), 3.0f},   // a coarser level
        {Vec3(5.0f, 0, -3.0f), 40.0f},  // too big for any level
        {Vec3(5.0f, 0, -3.0f), 45.0f},  // stays big
        {Vec3(0.5f, 0, 0.5f), 0.4f},    // back to the finest level
    };
    for (const ProxySphere& s : moves) {
        // Box and sphere are passed together, and the sphere must come back exactly as given,
        // which is why the centre and radius below are compared without a tolerance.
        grid.update(7, boxOf(s), s);
        std::vector<uint32_t> out;
        std::map<uint32_t, ProxySphere> seen;
        grid.querySorted(
            boxOf(s), BroadPhaseGrid::kAllCategories,
            [&](uint32_t id, const ProxySphere& sphere) {
                seen[id] = sphere;
                return id == 7;
            },
            out);
        EXPECT_EQ(out, std::vector<uint32_t>{7});
        ASSERT_EQ(seen.count(7), 1u);
        EXPECT_EQ(seen[7].center, s.center);
        EXPECT_EQ(seen[7].radius, s.radius);
        // Proxy 3 is met only when the query box reaches the unit cube at the origin, as the one
        // of radius 40 does. Asking count() first matters, because operator[] would add a default
        // entry.
        if (seen.count(3)) {
            EXPECT_LT(seen[3].radius, 0.0f) << "a proxy inserted without a sphere has none";
        }
    }
}

}  // namespace
