// A whole frame of the people levels without drawing, played by the bot from the start: the
// rescue (6: burning wrecks, people in the hand, fades at each pick-up and drop-off) and carrying
// people (8: the pick-up, the seated person, the bus); and the axe level (13: the axe thrown and
// called back through three AI raiders, won at about 20 s). Each timed iteration is one frame of
// the first minute of play. Prints ms per frame (mean, p95, worst) and the heap allocations per
// frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "allocation_counter.h"
#include "app/game_app.h"
#include "frame_stats.h"
#include "game/persistence/pref_keys.h"
#include "game/types.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"

namespace {

constexpr float kStep = 1.0f / 60;

void BM_PeopleLevelFrame(benchmark::State& state) {
    Log::SetLevel(LogLevel::Warn);
    RegisterAllTypes();
    char tmpl[] = "/tmp/brakka-bench-XXXXXX";
    World w;
    w.application().headless = true;
    w.application().persistentDataPath = mkdtemp(tmpl);
    GameSystems s;
    s.contentDir = DefaultContentDir();
    s.autoplay = true;
    AddGameSystems(w, std::move(s));
    SetPref(PrefKeys::kActivity, static_cast<int>(state.range(0)));
    SceneManager::Current()->LoadScene("Gameplay", LoadSceneMode::Single);
    for (int i = 0; i < 240; ++i) w.Frame(kStep);  // the city is in, the level started
    FrameStats stats(static_cast<size_t>(state.max_iterations));
    long allocations = 0, worstAllocations = 0;
    for (auto _ : state) {
        const long before = gAllocations.load(std::memory_order_relaxed);
        w.Frame(kStep);
        const long made = gAllocations.load(std::memory_order_relaxed) - before;
        allocations += made;
        worstAllocations = std::max(worstAllocations, made);
        stats.Add(w.profile().total);
    }
    stats.Report(state);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(stats.count());
    state.counters["worst_allocs"] = static_cast<double>(worstAllocations);
}

BENCHMARK(BM_PeopleLevelFrame)
    ->Arg(6)
    ->Arg(8)
    ->Arg(13)
    ->Iterations(60 * 60)
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
