// The flock step of one frame: for every agent the neighbour query, the usual composite of five
// behaviours and the move, over a herd standing in a few clumps.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "flock_reference_step.h"
#include "framework/managers/game_manager.h"
#include "framework/pooling/poolable_object.h"
#include "game/flock/behaviours/alingment.h"
#include "game/flock/behaviours/avoidance.h"
#include "game/flock/behaviours/cohesion.h"
#include "game/flock/behaviours/composite_behavior.h"
#include "game/flock/behaviours/escape_behavior.h"
#include "game/flock/behaviours/stay_in.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "game/flock/flock_agent_animator.h"
#include "game/level/flow/level_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/data_folder.h"
#include "support/plain_game_state.h"

// Every heap allocation of the process passes here, so a frame's count can be read off.
namespace {
using VelmoEngine::Scripts::Managers::GameManager;
using VelmoEngine::Scripts::Pooling::PoolableObject;

constexpr float kFrame = 1.0f / 60.0f;
// The herd walks for this many frames, then stands where it started again, so that its
// clumps keep their density for the whole run.
constexpr int kFramesPerRound = 60;

struct Layout {
    float radius;  // of each clump
    float bound;   // half the width of the field the flock is kept in
    std::vector<Vec2> centres;
};

// Herds stand about 1.8 to the square unit in their clumps, some 16 others within reach of each
// sheep: 200 sheep in four clumps on the game's 50 x 50 field, and ten thousand in eight clumps on
// a field four times as wide.
const Layout kSmallHerd{3.0f, 24.0f, {{-12, -8}, {6, -14}, {-4, 10}, {14, 6}}};
const Layout kBigHerd{
    15.0f, 48.0f, {{-32, -32}, {0, -32}, {32, -32}, {-32, 0}, {32, 0}, {-32, 32}, {0, 32}, {32, 32}}};
// Ten thousand on the 50 x 50 field itself: even spread evenly they would be four to the square
// unit; in these clumps some 77 others are within reach of each.
const Layout kCrowd{10.0f, 24.0f, {{-14, -13}, {13, -14}, {-13, 13}, {14, 12}, {0, 0}}};

// A field with one sheep flock of `count` agents in play.
class Herd {
public:
    Herd(int count, const Layout& layout) {
        char folder[] = "/tmp/herding-bench-XXXXXX";
        if (mkdtemp(folder)) _folder = folder;
        DataFolder::of(_scene).setPath(_folder);

        SceneNode& gameNode = _scene.createNode("Game");
        auto& game = gameNode.addComponent<GameManager>();
        for (const char* name : {"Loadout", "GameInProgress"})
            game.states.push_back(&_scene.createNode(name, &gameNode).addComponent<PlainState>(name));
        game.ColorTextureMappings = {{ColorRGBA(1, 1, 1, 1), ColorBytes{255, 255, 255, 255}, &_wool}};
        _scene.createNode("Level").addComponent<LevelManager>();

        SceneNode& sheep = _scene.createTemplate("Sheep");
        sheep.setLayer(Layers::of(_scene).index("Sheep"));
        sheep.setTag("Sheep");
        auto& volume = sheep.addComponent<SphereCollider>();
        volume.isTrigger = true;
        volume.radius = 0.5f;
        sheep.addComponent<PhysicsBody>().setKinematic(true);
        sheep.addComponent<PoolableObject>().PoolName = "Sheep";
        auto& agent = sheep.addComponent<FlockAgent>();
        agent.AgentSpeed = 2;
        auto& driver = sheep.addComponent<FlockAgentAnimator>();
        driver.SetAnimator(&_scene.createNode("Body", &sheep).addComponent<Animator>());

        _behaviour.Behaviors = {&_alingment, &_cohesion, &_avoidance, &_escape, &_stayIn};
        _behaviour.Weight = {1, 1, 2, 4, 0.1f};
        _stayIn.BoundyX = layout.bound;
        _stayIn.BoundyZ = layout.bound;

        SceneNode& flockNode = _scene.createNode("Flock");
        flockNode.setActive(false);
        _flock = &flockNode.addComponent<Flock>();
        _flock->SetTemplates(&agent, nullptr);
        _flock->Behavior = &_behaviour;

        // Sheep do not raise events among themselves in the game either; the query ignores this.
        PhysicsWorld& physics = _scene.service<PhysicsWorld>();
        const int sheepLayer = Layers::of(_scene).index("Sheep");
        physics.setLayersCollide(sheepLayer, sheepLayer, false);
        _scene.start();
        FlockSettings settings;
        settings.FlockPlacement = FlockPlacement::CenterCenter;
        settings.MaxAgentCount = count;
        _flock->SetFlock(settings);
        _scene.frame(kFrame);
        game.SwitchState("GameInProgress");
        // Activation stands every agent still; these walk at their cruising speed, as after the
        // dog's first visit.
        for (FlockAgent* a : _flock->AgentList) a->AgentSpeed = a->StartSpeed();

        spreadInClumps(layout);
        physics.syncTransforms();
        _scene.clock().deltaTime = kFrame;
        for (const FlockAgent* a : _flock->AgentList) _start.push_back(a->node().worldPosition());
    }
    ~Herd() {
        std::error_code ec;
        if (!_folder.empty()) std::filesystem::remove_all(_folder, ec);
    }

    void step() { _flock->tick(); }
    void stepAndSync() {
        _flock->tick();
        _scene.service<PhysicsWorld>().syncTransforms();
    }
    void restart() {
        for (size_t i = 0; i < _start.size(); ++i) _flock->AgentList[i]->node().setWorldPosition(_start[i]);
        _scene.service<PhysicsWorld>().syncTransforms();
    }

    // What the query sees around an average agent: candidates found, and context after thinning.
    std::pair<double, double> neighbourhood() {
        std::vector<Collider*> out;
        size_t found = 0;
        size_t kept = 0;
        for (const FlockAgent* a : _flock->AgentList) {
            _scene.service<PhysicsWorld>().overlapSphere(a->node().worldPosition(), _flock->NeighborRadius,
                                                         _flock->FlockLayerMask(), out);
            found += out.size() - 1;
            kept += (out.size() - 1 + 4) / 5;
        }
        const double n = static_cast<double>(_flock->AgentList.size());
        return {static_cast<double>(found) / n, static_cast<double>(kept) / n};
    }
    size_t agentCount() const { return _flock->AgentList.size(); }
    // The composite as the reference step takes it.
    FlockReferenceWeights weights() const {
        return FlockReferenceWeights::of(_behaviour, _avoidance, _stayIn);
    }
    Flock& flock() { return *_flock; }
    PhysicsWorld& physics() { return _scene.service<PhysicsWorld>(); }

private:
    // Agents go round the clumps in turn, uniform over each clump's disc.
    void spreadInClumps(const Layout& layout) {
        Random random(7);
        for (size_t i = 0; i < _flock->AgentList.size(); ++i) {
            const Vec2 c = layout.centres[i % layout.centres.size()];
            const Vec2 u = random.insideUnitCircle() * layout.radius;
            SceneNode& n = _flock->AgentList[i]->node();
            n.setWorldPosition(Vec3(c.x + u.x, 0, c.y + u.y));
            n.setWorldRotation(quatFromEuler(Vec3(0, random.rangeFloat(0, 360), 0)));
        }
    }

    std::string _folder;
    Material _wool{"wool"};
    Alingment _alingment;
    Cohesion _cohesion;
    Avoidance _avoidance;
    EscapeBehavior _escape;
    StayIn _stayIn;
    CompositeBehavior _behaviour;
    Scene _scene{SceneConfig{3}};
    Flock* _flock = nullptr;
    std::vector<Vec3> _start;
};

// Arguments: the number of agents, and 1 for the crowd instead of a herd.
const Layout& layoutOf(const benchmark::State& state) {
    if (state.range(1) != 0) return kCrowd;
    return state.range(0) <= 500 ? kSmallHerd : kBigHerd;
}

void herdArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"agents", "crowd"})->Args({200, 0})->Args({10000, 0})->Args({10000, 1});
    b->Unit(benchmark::kMicrosecond);
}

template <bool WithSync>
void runFlockStep(benchmark::State& state) {
    Log::setPrintThreshold(LogLevel::Error);
    Herd herd(static_cast<int>(state.range(0)), layoutOf(state));
    // Warm up: every buffer on the path reaches its working size (the flock's two context
    // buffers each meet the largest context, which takes more than one round).
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kFramesPerRound; ++i) WithSync ? herd.stepAndSync() : herd.step();
        herd.restart();
    }

    size_t allocations = 0;
    int frame = 0;
    for (auto _ : state) {
        const size_t before = heapAllocations();
        WithSync ? herd.stepAndSync() : herd.step();
        allocations += heapAllocations() - before;
        if (++frame % kFramesPerRound == 0) {
            state.PauseTiming();
            herd.restart();
            state.ResumeTiming();
        }
    }
    const auto [found, kept] = herd.neighbourhood();
    state.counters["agents"] = static_cast<double>(herd.agentCount());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["found_per_agent"] = found;
    state.counters["context_per_agent"] = kept;
}

void BM_FlockStep(benchmark::State& state) {
    runFlockStep<false>(state);
}
void BM_FlockStepAndPhysicsSync(benchmark::State& state) {
    runFlockStep<true>(state);
}

// The same frames stepped by the plain structure-of-arrays reference (see
// flock_reference_step.h), which gives the same poses: the yardstick of the two above. Its
// "Sync" twin moves its colliders and re-sorts its grid after every frame.
template <bool WithSync>
void runReferenceStep(benchmark::State& state) {
    Log::setPrintThreshold(LogLevel::Error);
    Herd herd(static_cast<int>(state.range(0)), layoutOf(state));
    FlockReferenceStep start;
    std::string why;
    if (!start.capture(herd.flock(), herd.physics(), herd.weights(), why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    FlockReferenceStep reference = start;
    auto frame = [&] {
        reference.step(kFrame);
        if (WithSync) reference.syncColliders();
    };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kFramesPerRound; ++i) frame();
        reference = start;
    }
    size_t allocations = 0;
    int frames = 0;
    for (auto _ : state) {
        const size_t before = heapAllocations();
        frame();
        allocations += heapAllocations() - before;
        if (++frames % kFramesPerRound == 0) {
            state.PauseTiming();
            reference = start;
            state.ResumeTiming();
        }
    }
    state.counters["agents"] = static_cast<double>(reference.size());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_FlockStepReference(benchmark::State& state) {
    runReferenceStep<false>(state);
}
void BM_FlockStepReferenceAndSync(benchmark::State& state) {
    runReferenceStep<true>(state);
}

BENCHMARK(BM_FlockStep)->Apply(herdArguments);
BENCHMARK(BM_FlockStepReference)->Apply(herdArguments);
// The same with the colliders pushed to the physics world after the move, as the next fixed
// step does; without it the queries would see the herd where it stood.
BENCHMARK(BM_FlockStepAndPhysicsSync)->Apply(herdArguments);
BENCHMARK(BM_FlockStepReferenceAndSync)->Apply(herdArguments);

// Timing splits of one frame over the herd as it stands: the collision world's neighbour
// queries alone; the physics world's, which also maps handles to colliders; and the agents' Run
// and Move alone.
enum class Split { CollisionWorld, PhysicsWorld, RunAndMove };

template <Split S>
void runSplit(benchmark::State& state) {
    Log::setPrintThreshold(LogLevel::Error);
    Herd herd(static_cast<int>(state.range(0)), layoutOf(state));
    Flock& flock = herd.flock();
    PhysicsWorld& physics = herd.physics();
    const LayerMask mask = flock.FlockLayerMask();
    std::vector<ColliderHandle> handles;
    std::vector<Collider*> colliders;
    size_t sink = 0;
    for (auto _ : state) {
        for (FlockAgent* agent : flock.AgentList) {
            if constexpr (S == Split::RunAndMove) {
                agent->Run(true);
                agent->Move(Vec3(0, 0, 0));
                continue;
            }
            const Vec3 p = agent->node().worldPosition();
            if constexpr (S == Split::CollisionWorld) {
                physics.world().overlapSphere(p, flock.NeighborRadius, mask.bits, handles);
                sink += handles.size();
                continue;
            }
            physics.overlapSphere(p, flock.NeighborRadius, mask, colliders);
            sink += colliders.size();
        }
    }
    benchmark::DoNotOptimize(sink);
}

void BM_Split_CollisionWorldQuery(benchmark::State& state) {
    runSplit<Split::CollisionWorld>(state);
}
void BM_Split_PhysicsWorldQuery(benchmark::State& state) {
    runSplit<Split::PhysicsWorld>(state);
}
void BM_Split_RunAndMove(benchmark::State& state) {
    runSplit<Split::RunAndMove>(state);
}
BENCHMARK(BM_Split_CollisionWorldQuery)->Apply(herdArguments);
BENCHMARK(BM_Split_PhysicsWorldQuery)->Apply(herdArguments);
BENCHMARK(BM_Split_RunAndMove)->Apply(herdArguments);
}  // namespace

BENCHMARK_MAIN();
