#include <benchmark/benchmark.h>

#include <vector>

#include "platform/animation/tween_service.h"
#include "platform/core/scene.h"

// One frame of N endless back-and-forth tweens (the loopers and course pieces of a level).
static void BM_TweenFrame(benchmark::State& state) {
    Scene scene;
    auto& tweens = scene.service<TweenService>();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        SceneNode& node = scene.createNode("looper");
        tweens.moveLocalAxis(node, Axis::X, 200, 2).setLoops(-1, LoopType::Yoyo);
        if (i % 2 == 0) tweens.rotateLocal(node, Vec3(0, 0, 90), 1).setLoops(-1, LoopType::Yoyo);
    }
    scene.start();
    for (auto _ : state) scene.frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tweens.activeCount()));
}
BENCHMARK(BM_TweenFrame)->Arg(100)->Arg(1000)->Arg(10000);

// Making and finishing short tweens, as coins and popups do all level long.
static void BM_TweenChurn(benchmark::State& state) {
    Scene scene;
    auto& tweens = scene.service<TweenService>();
    std::vector<SceneNode*> nodes;
    for (int i = 0; i < 64; ++i) nodes.push_back(&scene.createNode("coin"));
    scene.start();
    for (auto _ : state) {
        for (SceneNode* node : nodes)
            tweens.scaleLocal(*node, 0.5f, 0).onComplete([node] { node->setActive(true); });
        scene.frame(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
}
BENCHMARK(BM_TweenChurn);

BENCHMARK_MAIN();
