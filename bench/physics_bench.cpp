// The flock's neighbour query on a herd-like field: every frame each agent's proxy is
// moved, then every agent asks for what lies within 1.5 of it on its own layer. Our grid
// (raw, and through the collision world with its ascending-handle order) against Box2D's
// dynamic AABB tree and against brute force. Then the collision world's sphere query with its
// per-mask index against the plain grid scan, on a herd-dense field and a clumped dense one,
// and what rebuilding the index costs.

#include <benchmark/benchmark.h>
#include <box2d/b2_dynamic_tree.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "allocation_counter.h"
#include "platform/core/random.h"
#include "platform/physics/broad_phase_grid.h"
#include "platform/physics/collision_world.h"
#include "platform/physics/sphere_query_index.h"

namespace {

constexpr float kAgentRadius = 0.5f;
constexpr float kQueryRadius = 1.5f;
constexpr float kHalfField = 25.0f;
constexpr int kSheepLayer = 8;
constexpr int kGroundLayer = 6;
constexpr uint32_t kSheepMask = 1u << kSheepLayer;
// Agents cover about 2 m/s at 60 frames per second.
constexpr float kStride = 0.033f;
// About one turn of every agent round its spot, after which the grid's cells have all the
// room they will ever need.
constexpr int kWarmUpFrames = 200;

// A herd: a few clumps with a bell-shaped spread. Each agent circles its own spot, so the
// herd keeps its shape however many frames a benchmark runs, while agents still cross cells.
class Herd {
public:
    explicit Herd(int count) : _homes(count), _phases(count), _positions(count) {
        Random rng(20240611);
        const int clumps = count >= 1000 ? 6 : 3;
        const float spread = count >= 1000 ? 6.0f : 2.5f;
        std::vector<Vec2> centres;
        for (int c = 0; c < clumps; ++c)
            centres.emplace_back(rng.rangeFloat(-16, 16), rng.rangeFloat(-16, 16));
        for (int i = 0; i < count; ++i) {
            // The sum of four uniform draws is near enough to a normal one (standard deviation 1.155).
            Vec2 offset(0.0f);
            for (int k = 0; k < 4; ++k) offset += Vec2(rng.rangeFloat(-1, 1), rng.rangeFloat(-1, 1));
            const Vec2 p = centres[i % clumps] + offset * (spread / 1.155f);
            const float limit = kHalfField - kAgentRadius - kWander;
            _homes[i] =
                Vec2(std::fmax(-limit, std::fmin(limit, p.x)), std::fmax(-limit, std::fmin(limit, p.y)));
            _phases[i] = rng.rangeFloat(0, 6.2831853f);
            _positions[i] = at(i);
        }
    }

    int size() const { return int(_positions.size()); }
    const Vec3& position(int i) const { return _positions[i]; }

    // Moves agent i one frame on and returns its displacement.
    Vec3 move(int i) {
        _phases[i] += kStride / kWander;
        const Vec3 before = _positions[i];
        _positions[i] = at(i);
        return _positions[i] - before;
    }

private:
    static constexpr float kWander = 1.0f;

    Vec3 at(int i) const {
        return Vec3(_homes[i].x + kWander * std::cos(_phases[i]), kAgentRadius,
                    _homes[i].y + kWander * std::sin(_phases[i]));
    }

    std::vector<Vec2> _homes;
    std::vector<float> _phases;
    std::vector<Vec3> _positions;
};

// The field's static colliders: the ground and four fence lines, which every contender holds too.
std::vector<Shape> fieldShapes() {
    return {Shape::box(Vec3(0, -0.5f, 0), Vec3(kHalfField, 0.5f, kHalfField)),
            Shape::box(Vec3(-kHalfField, 1, 0), Vec3(0.1f, 1, kHalfField)),
            Shape::box(Vec3(kHalfField, 1, 0), Vec3(0.1f, 1, kHalfField)),
            Shape::box(Vec3(0, 1, -kHalfField), Vec3(kHalfField, 1, 0.1f)),
            Shape::box(Vec3(0, 1, kHalfField), Vec3(kHalfField, 1, 0.1f))};
}

void addField(CollisionWorld& world) {
    for (const Shape& s : fieldShapes()) {
        ColliderDesc d;
        d.shape = s;
        d.layer = kGroundLayer;
        world.createCollider(d);
    }
}

Aabb agentBox(const Vec3& p) {
    return Aabb{p - Vec3(kAgentRadius), p + Vec3(kAgentRadius)};
}

bool isNeighbour(const Vec3& agent, const Vec3& other) {
    const Vec3 d = agent - other;
    const float r = kQueryRadius + kAgentRadius;
    return glm::dot(d, d) <= r * r;
}

void report(benchmark::State& state, size_t allocations, size_t neighbours, int agents) {
    const double frames = double(state.iterations());
    state.counters["allocs/frame"] = double(allocations) / frames;
    state.counters["neighbours/agent"] = double(neighbours) / frames / double(agents);
}

void BM_CollisionWorld(benchmark::State& state) {
    Herd herd(int(state.range(0)));
    PhysicsSettings settings;
    settings.cellSize = float(state.range(1)) / 10.0f;
    CollisionWorld world(settings);
    addField(world);
    std::vector<ColliderHandle> agents;
    for (int i = 0; i < herd.size(); ++i) {
        ColliderDesc d;
        d.shape = Shape::sphere(herd.position(i), kAgentRadius);
        d.layer = kSheepLayer;
        d.trigger = true;
        agents.push_back(world.createCollider(d));
    }
    std::vector<ColliderHandle> out;
    size_t neighbours = 0;
    auto runFrame = [&] {
        for (int i = 0; i < herd.size(); ++i) {
            herd.move(i);
            world.setColliderShape(agents[i], Shape::sphere(herd.position(i), kAgentRadius));
        }
        for (int i = 0; i < herd.size(); ++i) {
            world.overlapSphere(herd.position(i), kQueryRadius, kSheepMask, out);
            neighbours += out.size();
        }
    };
    for (int i = 0; i < kWarmUpFrames; ++i) runFrame();
    neighbours = 0;
    const size_t before = heapAllocations();
    for (auto _ : state) {
        runFrame();
        benchmark::DoNotOptimize(out.data());
    }
    report(state, heapAllocations() - before, neighbours, herd.size());
}

// One fixed step of the world with the herd as kinematic bodies carrying trigger spheres: the
// poses pushed, then the pair set and its events. The second argument says whether sheep
// pair with sheep; a scene where nothing reacts to that can turn it off in the layer table.
void BM_StepHerd(benchmark::State& state) {
    Herd herd(int(state.range(0)));
    CollisionWorld world;
    world.setLayersCollide(kSheepLayer, kSheepLayer, state.range(1) != 0);
    addField(world);
    std::vector<BodyHandle> bodies;
    for (int i = 0; i < herd.size(); ++i) {
        BodyDesc b;
        b.position = herd.position(i);
        b.kinematic = true;
        bodies.push_back(world.createBody(b));
        ColliderDesc d;
        d.shape = Shape::sphere(herd.position(i), kAgentRadius);
        d.layer = kSheepLayer;
        d.trigger = true;
        d.body = bodies.back();
        world.createCollider(d);
    }
    size_t events = 0;
    auto runStep = [&] {
        for (int i = 0; i < herd.size(); ++i) {
            herd.move(i);
            world.setBodyPose(bodies[i], herd.position(i), Quat(1, 0, 0, 0));
        }
        world.step(0.02f);
        events += world.events().size();
    };
    for (int i = 0; i < kWarmUpFrames; ++i) runStep();
    events = 0;
    const size_t before = heapAllocations();
    for (auto _ : state) runStep();
    state.counters["allocs/step"] = double(heapAllocations() - before) / double(state.iterations());
    state.counters["events/step"] = double(events) / double(state.iterations());
}

void BM_Grid(benchmark::State& state) {
    Herd herd(int(state.range(0)));
    BroadPhaseGrid grid(float(state.range(1)) / 10.0f);
    const std::vector<Shape> field = fieldShapes();
    const uint32_t firstAgent = uint32_t(field.size());
    for (uint32_t i = 0; i < field.size(); ++i) grid.insert(i, shapeAabb(field[i]));
    for (int i = 0; i < herd.size(); ++i) grid.insert(firstAgent + uint32_t(i), agentBox(herd.position(i)));
    std::vector<uint32_t> out;
    size_t neighbours = 0;
    auto runFrame = [&] {
        for (int i = 0; i < herd.size(); ++i) {
            herd.move(i);
            grid.update(firstAgent + uint32_t(i), agentBox(herd.position(i)));
        }
        for (int i = 0; i < herd.size(); ++i) {
            const Vec3 p = herd.position(i);
            out.clear();
            grid.query(Aabb{p - Vec3(kQueryRadius), p + Vec3(kQueryRadius)}, BroadPhaseGrid::kAllCategories,
                       [&](uint32_t id) {
                           if (id >= firstAgent && isNeighbour(p, herd.position(int(id - firstAgent))))
                               out.push_back(id);
                       });
            neighbours += out.size();
        }
    };
    for (int i = 0; i < kWarmUpFrames; ++i) runFrame();
    neighbours = 0;
    const size_t before = heapAllocations();
    for (auto _ : state) {
        runFrame();
        benchmark::DoNotOptimize(out.data());
    }
    report(state, heapAllocations() - before, neighbours, herd.size());
}

// The tree works in the plane, which is all the herd needs: x and z map to its x and y.
b2AABB treeBox(const Aabb& box) {
    b2AABB b;
    b.lowerBound.Set(box.min.x, box.min.z);
    b.upperBound.Set(box.max.x, box.max.z);
    return b;
}

class TreeQuery {
public:
    TreeQuery(const b2DynamicTree& tree, const Herd& herd, std::vector<int>& out)
        : _tree(tree), _herd(herd), _out(out) {}

    // Appends to the output list.
    void run(const Vec3& p) {
        _p = p;
        b2AABB box;
        box.lowerBound.Set(p.x - kQueryRadius, p.z - kQueryRadius);
        box.upperBound.Set(p.x + kQueryRadius, p.z + kQueryRadius);
        _tree.Query(this, box);
    }

    bool QueryCallback(int proxy) {
        // The user data holds the agent index plus one; the field's colliders hold zero.
        const intptr_t agent = reinterpret_cast<intptr_t>(_tree.GetUserData(proxy)) - 1;
        if (agent >= 0 && isNeighbour(_p, _herd.position(int(agent)))) _out.push_back(int(agent));
        return true;
    }

private:
    const b2DynamicTree& _tree;
    const Herd& _herd;
    std::vector<int>& _out;
    Vec3 _p{0.0f};
};

// Agents and the field's colliders live in two trees, as Box2D keeps static and moving
// proxies apart: inserted into the agents' tree, the ground becomes a sibling that every
// descent prefers (adding an agent under it costs no area), which makes the tree useless.
void BM_DynamicTree(benchmark::State& state) {
    Herd herd(int(state.range(0)));
    b2DynamicTree field;
    for (const Shape& s : fieldShapes()) field.CreateProxy(treeBox(shapeAabb(s)), nullptr);
    b2DynamicTree tree;
    std::vector<int> proxies;
    for (int i = 0; i < herd.size(); ++i) {
        proxies.push_back(
            tree.CreateProxy(treeBox(agentBox(herd.position(i))), reinterpret_cast<void*>(intptr_t(i) + 1)));
    }
    std::vector<int> out;
    TreeQuery agentQuery(tree, herd, out);
    TreeQuery fieldQuery(field, herd, out);
    size_t neighbours = 0;
    auto runFrame = [&] {
        for (int i = 0; i < herd.size(); ++i) {
            const Vec3 d = herd.move(i);
            tree.MoveProxy(proxies[i], treeBox(agentBox(herd.position(i))), b2Vec2(d.x, d.z));
        }
        for (int i = 0; i < herd.size(); ++i) {
            out.clear();
            agentQuery.run(herd.position(i));
            fieldQuery.run(herd.position(i));
            neighbours += out.size();
        }
    };
    for (int i = 0; i < kWarmUpFrames; ++i) runFrame();
    neighbours = 0;
    const size_t before = heapAllocations();
    for (auto _ : state) {
        runFrame();
        benchmark::DoNotOptimize(out.data());
    }
    report(state, heapAllocations() - before, neighbours, herd.size());
}

void BM_BruteForce(benchmark::State& state) {
    Herd herd(int(state.range(0)));
    std::vector<int> out;
    size_t neighbours = 0;
    auto runFrame = [&] {
        for (int i = 0; i < herd.size(); ++i) herd.move(i);
        for (int i = 0; i < herd.size(); ++i) {
            const Vec3 p = herd.position(i);
            out.clear();
            for (int j = 0; j < herd.size(); ++j) {
                if (isNeighbour(p, herd.position(j))) out.push_back(j);
            }
            neighbours += out.size();
        }
    };
    // Nothing to warm up: brute force keeps no structure.
    runFrame();
    neighbours = 0;
    const size_t before = heapAllocations();
    for (auto _ : state) {
        runFrame();
        benchmark::DoNotOptimize(out.data());
    }
    report(state, heapAllocations() - before, neighbours, herd.size());
}

// Where a query benchmark's agents stand: spread evenly over a square at the herd's density
// (about 1.8 per square unit, some 16 neighbours within reach), or the clumped herd above,
// whose 10,000 agents on the 50 x 50 field find about 77.
enum class Layout { Herd, Clumps };
constexpr float kHerdDensity = 1.8f;

std::vector<Vec3> agentPositions(int count, Layout layout) {
    std::vector<Vec3> positions;
    if (layout == Layout::Clumps) {
        const Herd herd(count);
        for (int i = 0; i < count; ++i) positions.push_back(herd.position(i));
        return positions;
    }
    Random rng(20240611);
    const float half = 0.5f * std::sqrt(float(count) / kHerdDensity);
    for (int i = 0; i < count; ++i)
        positions.emplace_back(rng.rangeFloat(-half, half), kAgentRadius, rng.rangeFloat(-half, half));
    return positions;
}

// The field's colliders plus one trigger sphere per agent, as the flock has them.
std::vector<ColliderHandle> populate(CollisionWorld& world, const std::vector<Vec3>& positions) {
    addField(world);
    std::vector<ColliderHandle> agents;
    for (const Vec3& p : positions) {
        ColliderDesc d;
        d.shape = Shape::sphere(p, kAgentRadius);
        d.layer = kSheepLayer;
        d.trigger = true;
        agents.push_back(world.createCollider(d));
    }
    return agents;
}

// Every agent's neighbour query on a world that does not change in between, as the flock
// step asks them after the physics step. Arguments: agents, layout, whether the index is on
// (off: every query scans the broad phase grid, as all of them did before the index).
void BM_OverlapSphere(benchmark::State& state) {
    const std::vector<Vec3> positions = agentPositions(int(state.range(0)), Layout(state.range(1)));
    CollisionWorld world;
    world.setQueryIndexEnabled(state.range(2) != 0);
    populate(world, positions);
    std::vector<ColliderHandle> out;
    size_t neighbours = 0;
    for (const Vec3& p : positions) world.overlapSphere(p, kQueryRadius, kSheepMask, out);
    const size_t before = heapAllocations();
    for (auto _ : state) {
        for (const Vec3& p : positions) {
            world.overlapSphere(p, kQueryRadius, kSheepMask, out);
            neighbours += out.size();
        }
        benchmark::DoNotOptimize(out.data());
    }
    const double queries = double(state.iterations()) * double(positions.size());
    state.counters["allocs/frame"] = double(heapAllocations() - before) / double(state.iterations());
    state.counters["found/query"] = double(neighbours) / queries;
    state.counters["ns/query"] =
        benchmark::Counter(queries * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A whole frame as the game has it: every agent moved, then every agent's query, so each
// frame's first queries scan the grid and the index is rebuilt once. Arguments as above.
void BM_MoveThenOverlapSphere(benchmark::State& state) {
    std::vector<Vec3> positions = agentPositions(int(state.range(0)), Layout(state.range(1)));
    CollisionWorld world;
    world.setQueryIndexEnabled(state.range(2) != 0);
    const std::vector<ColliderHandle> agents = populate(world, positions);
    std::vector<ColliderHandle> out;
    uint32_t frame = 0;
    auto runFrame = [&] {
        ++frame;
        const float step = (frame % 2 == 0 ? 1.0f : -1.0f) * kStride;
        for (size_t i = 0; i < positions.size(); ++i) {
            positions[i].x += step;
            world.setColliderShape(agents[i], Shape::sphere(positions[i], kAgentRadius));
        }
        for (const Vec3& p : positions) world.overlapSphere(p, kQueryRadius, kSheepMask, out);
    };
    for (int i = 0; i < 4; ++i) runFrame();
    const size_t before = heapAllocations();
    for (auto _ : state) {
        runFrame();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["allocs/frame"] = double(heapAllocations() - before) / double(state.iterations());
}

// Building the index of the agents' mask from scratch, as the first query after a change does.
void BM_QueryIndexRebuild(benchmark::State& state) {
    const std::vector<Vec3> positions = agentPositions(int(state.range(0)), Layout(state.range(1)));
    BroadPhaseGrid grid;
    uint32_t id = 0;
    for (const Shape& s : fieldShapes()) grid.insert(id++, shapeAabb(s), ProxyFilter{1u << kGroundLayer});
    for (const Vec3& p : positions)
        grid.insert(id++, agentBox(p), ProxyFilter{kSheepMask}, ProxySphere{p, kAgentRadius});
    SphereQueryIndex index;
    auto rebuild = [&] {
        index.clear();
        grid.visitProxies(kSheepMask, [&](uint32_t i, const Aabb& box, const ProxySphere& sphere) {
            index.add(i, box, sphere, true);
        });
        index.finish();
    };
    rebuild();
    const size_t before = heapAllocations();
    for (auto _ : state) {
        rebuild();
        benchmark::DoNotOptimize(index.size());
    }
    state.counters["allocs/build"] = double(heapAllocations() - before) / double(state.iterations());
    state.counters["ns/proxy"] =
        benchmark::Counter(double(state.iterations()) * double(positions.size()) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The second argument is the cell size in tenths (2 is the default; 1 and 3 measured worse).
BENCHMARK(BM_CollisionWorld)->Args({200, 20})->Args({10000, 20})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Grid)->Args({200, 20})->Args({10000, 20})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DynamicTree)->Arg(200)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepHerd)->Args({200, 1})->Args({10000, 1})->Args({10000, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapSphere)
    ->ArgsProduct({{200, 10000}, {int(Layout::Herd)}, {0, 1}})
    ->Args({10000, int(Layout::Clumps), 0})
    ->Args({10000, int(Layout::Clumps), 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveThenOverlapSphere)
    ->ArgsProduct({{200, 10000}, {int(Layout::Herd)}, {0, 1}})
    ->Args({10000, int(Layout::Clumps), 0})
    ->Args({10000, int(Layout::Clumps), 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueryIndexRebuild)
    ->Args({200, int(Layout::Herd)})
    ->Args({10000, int(Layout::Herd)})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForce)->Arg(200)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
