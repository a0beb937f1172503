// Whole frames of every level without drawing: the shipped gameplay scene and city with the given
// level, played by the autoplay bot through the touch controls from the level's start to its
// mission-complete panel (five minutes of play at most). One run per level, so the levels can be
// compared in one table. Prints ms per frame (mean, p95, worst), the worst frame of play before
// the win's own frame (the panel and the reward written to disk), where the worst frame fell, the
// split into physics, logic and animation, the heap allocations per frame and the game seconds
// the win took (-1: not won in time).
//
//   bench_level_frame --benchmark_filter='BM_LevelFrame/12/'   one level
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/autoplay.h"
#include "app/game_app.h"
#include "frame_stats.h"
#include "game/persistence/pref_keys.h"
#include "game/types.h"
#include "game/ui/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "support/allocation_counter.h"
#include "support/game_world.h"

namespace {

constexpr float kStep = 1.0f / 60;
constexpr int kMaxFrames = 60 * 300;

bool Won() {
    UIManager* ui = UIManager::Instance();
    SceneObject* panel = ui ? ui->MissionCompletePanel.get() : nullptr;
    return panel && panel->activeSelf();
}

void BM_LevelFrame(benchmark::State& state) {
    static const bool registered = [] {
        Log::SetLevel(LogLevel::Warn);
        RegisterAllTypes();
        return true;
    }();
    (void)registered;
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto world = MakeGameWorld();
        World& w = *world;
        w.AddSystem<AutoplayBot>(w);
        SetPref(PrefKeys::kActivity, level);
        SceneManager::Current()->LoadScene("Gameplay", LoadSceneMode::Single);
        // The first second holds the scene and city loads: a level's own frames come after.
        for (int i = 0; i < 60; ++i) w.Frame(kStep);
        FrameStats stats(kMaxFrames);
        FrameProfile sum{};
        double worst = -1, beforeLast = 0, last = 0;
        size_t worstAt = 0;
        long allocations = 0;
        while (static_cast<int>(stats.count()) < kMaxFrames && !Won()) {
            const long before = gAllocations.load(std::memory_order_relaxed);
            w.Frame(kStep);
            allocations += gAllocations.load(std::memory_order_relaxed) - before;
            const FrameProfile& p = w.profile();
            sum.physics += p.physics;
            sum.update += p.update + p.sequences;
            sum.animation += p.animation;
            if (p.total > worst) {
                worst = p.total;
                worstAt = stats.count();
            }
            beforeLast = std::max(beforeLast, last);
            last = p.total;
            stats.Add(p.total);
        }
        const double n = static_cast<double>(std::max<size_t>(stats.count(), 1));
        stats.Report(state);
        state.counters["worst_play_ms"] = beforeLast;
        state.counters["worst_at_s"] = static_cast<double>(worstAt) / 60 + 1;
        state.counters["physics_ms"] = sum.physics / n;
        state.counters["logic_ms"] = sum.update / n;
        state.counters["animation_ms"] = sum.animation / n;
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
        state.counters["won_after_s"] = Won() ? static_cast<double>(stats.count()) / 60 + 1 : -1;
        world.reset();
    }
}
BENCHMARK(BM_LevelFrame)->DenseRange(0, 13)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
