// A frame of the scene with many live ticking components.
#include <benchmark/benchmark.h>

#include "platform/core/scene.h"

namespace {
class Counter : public Component {
public:
    COMPONENT_CLONE(Counter)
    float total = 0;
    void tick() override { total += deltaTime(); }
};

void BM_FrameWithTickingComponents(benchmark::State& state) {
    Scene scene;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) scene.createNode("n").addComponent<Counter>();
    scene.start();
    // One frame runs before the timed loop, so work that only the first frame after the start has
    // to do stays out of the measurement.
    scene.frame(0.016f);
    for (auto _ : state) scene.frame(0.016f);
    // The rate flag gives n times the iterations divided by the elapsed time; kInvert turns that
    // into time per component.
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithTickingComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
