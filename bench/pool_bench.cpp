#include <benchmark/benchmark.h>

#include <vector>

#include "framework/pooling/object_pool.h"
#include "framework/pooling/poolable_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/renderer.h"

using VelmoEngine::Scripts::Pooling::ObjectPool;
using VelmoEngine::Scripts::Pooling::PoolableObject;

namespace {
SceneNode& coinTemplate(Scene& scene) {
    SceneNode& t = scene.createTemplate("Coin");
    t.addComponent<PoolableObject>().PoolName = "Coin";
    t.addComponent<MeshRenderer>();
    return t;
}

// One clone taken, placed, activated (which measures it) and returned, as a spawner and a
// pick-up do it.
void BM_TakeAndReturn(benchmark::State& state) {
    Scene scene;
    scene.start();
    ObjectPool pool(coinTemplate(scene), 1);
    for (auto _ : state) {
        SceneNode& n = pool.Get(Vec3(1, 0, 2));
        n.setActive(true);
        pool.Free(n);
    }
}
BENCHMARK(BM_TakeAndReturn);

// A level's worth of clones taken and returned one by one: the free stack holds `live` others.
void BM_TakeAndReturnWithFreeStack(benchmark::State& state) {
    Scene scene;
    scene.start();
    ObjectPool pool(coinTemplate(scene), static_cast<int>(state.range(0)) + 1);
    for (auto _ : state) {
        SceneNode& n = pool.Get(Vec3(1, 0, 2));
        n.setActive(true);
        pool.Free(n);
    }
}
BENCHMARK(BM_TakeAndReturnWithFreeStack)->Arg(100)->Arg(10000);

// Every clone in use, then all taken back at a level reset. Free searches the free stack, so
// this grows with the square of the count.
void BM_FreeAll(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Scene scene;
    scene.start();
    ObjectPool pool(coinTemplate(scene), count);
    std::vector<SceneNode*> taken;
    taken.reserve(static_cast<size_t>(count));
    for (auto _ : state) {
        state.PauseTiming();
        taken.clear();
        for (int i = 0; i < count; ++i) taken.push_back(&pool.Get());
        for (SceneNode* n : taken) n->setActive(true);
        state.ResumeTiming();
        pool.FreeAll();
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FreeAll)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
}  // namespace

BENCHMARK_MAIN();
