// A whole frame of the city level without drawing: the shipped gameplay scene and city with the
// ape played by the bot, 20 sparring characters walking in circles (each steered through its
// locomotion every frame, as the AI will) and 100 buildings. Prints ms per frame and the split
// into physics, game logic (update and sequences) and animation.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/game_app.h"
#include "game/character/character_controller.h"
#include "game/levels/building.h"
#include "game/persistence/pref_keys.h"
#include "game/types.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"

namespace {

// Walks its character in a slow circle, standing in for the AI's per-frame steering.
struct CircleWalker : Component {
    float phase = 0;
    void Update() override {
        if (auto* c = gameObject().GetComponent<CharacterController>()) {
            phase += 0.6f * Time::deltaTime();
            c->Move({std::cos(phase) * 0.5f, 0, std::sin(phase) * 0.5f}, false);
        }
    }
};

struct City {
    std::unique_ptr<World> world;
    std::string dataDir;
};

City& Shared() {
    static City city = [] {
        City c;
        Log::SetLevel(LogLevel::Warn);
        RegisterAllTypes();
        char tmpl[] = "/tmp/brakka-bench-XXXXXX";
        c.dataDir = mkdtemp(tmpl);
        c.world = std::make_unique<World>();
        World& w = *c.world;
        w.application().headless = true;
        w.application().persistentDataPath = c.dataDir;
        GameSystems s;
        s.contentDir = DefaultContentDir();
        s.autoplay = true;
        AddGameSystems(w, std::move(s));
        SetPref(PrefKeys::kActivity, 0);
        SceneManager::Current()->LoadScene("Gameplay", LoadSceneMode::Single);
        for (int i = 0; i < 240; ++i) w.Frame(1.0f / 60);  // the city is in, level 0 started
        // Twenty sparring partners in a ring around the arena.
        if (SceneObject* enemy = w.Find("Arena/SparringEnemy")) {
            const vec3 centre = enemy->transform().position();
            for (int i = 0; i < 19; ++i) {
                const float a = 6.2831853f * i / 19;
                w.Instantiate(*enemy, centre + vec3{std::cos(a), 0, std::sin(a)} * 14.0f,
                              enemy->transform().rotation());
            }
            std::vector<CharacterController*> walkers;
            w.FindAll(walkers);
            for (CharacterController* c : walkers)
                if (c->gameObject().tag == "AI") c->gameObject().AddComponent<CircleWalker>();
        }
        // A hundred buildings: the ten of the city and ninety more on a grid beyond the walls'
        // reach.
        std::vector<building*> shipped;
        w.FindAll(shipped);
        if (!shipped.empty())
            for (int i = 0; i < 90; ++i) {
                const vec3 at{-150.0f + 30.0f * (i % 10), 0, -150.0f + 30.0f * (i / 10) - 400};
                w.Instantiate(shipped[0]->gameObject(), at, shipped[0]->transform().rotation());
            }
        for (int i = 0; i < 60; ++i) w.Frame(1.0f / 60);
        return c;
    }();
    return city;
}

void BM_CityFrame(benchmark::State& state) {
    World& w = *Shared().world;
    FrameProfile sum{};
    int64_t frames = 0;
    for (auto _ : state) {
        w.Frame(1.0f / 60);
        const FrameProfile& p = w.profile();
        sum.physics += p.physics;
        sum.update += p.update + p.sequences;
        sum.animation += p.animation;
        sum.total += p.total;
        ++frames;
    }
    state.counters["physics_ms"] = sum.physics / frames;
    state.counters["logic_ms"] = sum.update / frames;
    state.counters["animation_ms"] = sum.animation / frames;
    state.counters["frame_ms"] = sum.total / frames;
    std::vector<building*> all;
    w.FindAll(all);
    std::vector<CircleWalker*> walkers;
    w.FindAll(walkers);
    state.counters["buildings"] = static_cast<double>(all.size());
    state.counters["sparring"] = static_cast<double>(walkers.size());
}
BENCHMARK(BM_CityFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
