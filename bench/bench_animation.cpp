// The animation phase with a crowd of apes: each animator plays the shipped controller on the ape
// model (its locomotion blend tree of five clips over 21 bones), with walk, turn and run changing
// every frame, timed per animator, with the heap allocations of a steady frame (there should be
// none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "game/types.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/scene/asset_database.h"
#include "platform/scene/scene_loader.h"
#include "support/allocation_counter.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

void BM_AnimateApes(benchmark::State& state) {
    static const bool registered = (RegisterAllTypes(), true);
    (void)registered;
    World world;
    AssetDatabase assets;
    std::string error;
    AnimatorControllerRef controller =
        AnimationAssets::LoadController("animation/brakka.controller.json", error);
    if (!controller) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto count = static_cast<int>(state.range(0));
    std::vector<Animator*> apes;
    for (int i = 0; i < count; ++i) {
        LoadResult r = LoadPrefabFile(world, assets, "prefabs/ape_model.json");
        if (!r.ok) {
            state.SkipWithError(r.errors.empty() ? "the ape did not load" : r.errors[0].c_str());
            return;
        }
        Animator* a = r.roots[0]->GetComponent<Animator>();
        a->SetController(controller);
        apes.push_back(a);
    }
    float t = 0;
    auto frame = [&] {
        t += kStep;
        for (size_t i = 0; i < apes.size(); ++i) {
            const float phase = t * 0.7f + static_cast<float>(i);
            apes[i]->SetFloat("Walk", 0.5f + 0.5f * std::sin(phase));
            apes[i]->SetFloat("Turn", 1.2f * std::sin(phase * 1.3f));
            apes[i]->SetFloat("Run", 3 + 97 * (0.5f + 0.5f * std::sin(phase * 0.5f)));
        }
        world.Frame(kStep);
    };
    for (int i = 0; i < 10; ++i) frame();  // bones found, scratch lists at their size
    const long before = gAllocations.load();
    for (auto _ : state) frame();
    state.counters["per_animator"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AnimateApes)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
