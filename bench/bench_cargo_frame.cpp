// Whole frames of the cargo levels without drawing: the shipped gameplay scene and city in the
// containers (7), stone (9) or cars (10) level, played from its start to its win by the autoplay
// bot through the touch controls (lifts, walks under the load, throws and the containers' flight,
// placements). Prints ms per frame (mean, p95, worst), where the worst frame fell, the worst frame
// of play before the win's own frame, the split into physics, logic and animation, and the game
// seconds the win took.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/game_app.h"
#include "game/persistence/pref_keys.h"
#include "game/types.h"
#include "game/ui/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"

namespace {

constexpr int kMaxFrames = 60 * 300;  // five minutes of play at most

bool Won() {
    UIManager* ui = UIManager::Instance();
    SceneObject* panel = ui ? ui->MissionCompletePanel.get() : nullptr;
    return panel && panel->activeSelf();
}

void BM_CargoLevel(benchmark::State& state) {
    static const bool registered = [] {
        Log::SetLevel(LogLevel::Warn);
        RegisterAllTypes();
        return true;
    }();
    (void)registered;
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        char tmpl[] = "/tmp/brakka-bench-XXXXXX";
        const std::string dataDir = mkdtemp(tmpl);
        auto world = std::make_unique<World>();
        World& w = *world;
        w.application().headless = true;
        w.application().persistentDataPath = dataDir;
        GameSystems s;
        s.contentDir = DefaultContentDir();
        AddGameSystems(w, std::move(s));
        w.AddSystem<AutoplayBot>(w);
        SetPref(PrefKeys::kActivity, level);
        SceneManager::Current()->LoadScene("Gameplay", LoadSceneMode::Single);
        std::vector<double> frames;
        frames.reserve(kMaxFrames);
        FrameProfile sum{};
        int worstAt = 0;
        double worst = -1;
        // The first second holds the scene and city loads: a level's own frames come after.
        for (int i = 0; i < 60; ++i) w.Frame(1.0f / 60);
        while (static_cast<int>(frames.size()) < kMaxFrames && !Won()) {
            w.Frame(1.0f / 60);
            const FrameProfile& p = w.profile();
            sum.physics += p.physics;
            sum.update += p.update + p.sequences;
            sum.animation += p.animation;
            if (p.total > worst) {
                worst = p.total;
                worstAt = static_cast<int>(frames.size());
            }
            frames.push_back(p.total);
        }
        const double n = static_cast<double>(std::max<size_t>(frames.size(), 1));
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        double total = 0;
        for (double f : frames) total += f;
        state.counters["frame_ms"] = total / n;
        state.counters["p95_ms"] = sorted.empty() ? 0 : sorted[sorted.size() * 95 / 100];
        state.counters["worst_ms"] = sorted.empty() ? 0 : sorted.back();
        state.counters["worst_at_s"] = worstAt / 60.0 + 1;
        // The win's own frame (the panel, the reward saved to disk) apart: the level's play.
        const double playWorst =
            frames.size() < 2 ? 0 : *std::max_element(frames.begin(), frames.end() - 1);
        state.counters["worst_play_ms"] = playWorst;
        state.counters["physics_ms"] = sum.physics / n;
        state.counters["logic_ms"] = sum.update / n;
        state.counters["animation_ms"] = sum.animation / n;
        state.counters["won_after_s"] = Won() ? static_cast<double>(frames.size()) / 60 + 1 : -1;
        world.reset();
    }
}
BENCHMARK(BM_CargoLevel)->Arg(7)->Arg(9)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
