// The tween system's per-frame advance: 10,000 running float tweens (and transform moves), with
// the cost per tween per frame and the heap allocations a steady frame makes (there should be
// none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/ui/tween.h"
#include "support/allocation_counter.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

void Report(benchmark::State& state, int count, long allocations) {
    state.counters["per_tween"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// Endless yoyo loops with mixed eases and lengths, so none ends while it is measured. The whole
// frame is timed: the world's fixed cost is a fraction of a microsecond (see bench_core).
void BM_TweenFloats(benchmark::State& state) {
    World world;
    const auto count = static_cast<int>(state.range(0));
    std::vector<float> values(static_cast<size_t>(count), 0.0f);
    for (int i = 0; i < count; ++i) {
        float* v = &values[static_cast<size_t>(i)];
        Tween::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.5f + (i % 7) * 0.25f)
            .SetEase(static_cast<Ease>(1 + i % 10))
            .SetLoops(-1, LoopType::Yoyo);
    }
    world.Frame(kStep);
    const long before = gAllocations.load();
    for (auto _ : state) {
        world.Frame(kStep);
        benchmark::DoNotOptimize(values.data());
    }
    Report(state, count, gAllocations.load() - before);
}
BENCHMARK(BM_TweenFloats)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// Moves of scene-object transforms: the target's liveness check plus a world-position write.
void BM_TweenMoves(benchmark::State& state) {
    World world;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        SceneObject& o = world.CreateObject("Mover");
        Tween::Move(o.transform(), {0, 1, static_cast<float>(i)}, 1).SetLoops(-1, LoopType::Yoyo);
    }
    world.Frame(kStep);
    const long before = gAllocations.load();
    for (auto _ : state) world.Frame(kStep);
    Report(state, count, gAllocations.load() - before);
}
BENCHMARK(BM_TweenMoves)->Arg(10'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
