// A whole battle frame without drawing: the shipped gameplay scene and city in the tank level with
// the jets and the warships switched on as well (7 tanks shelling the ape, 6 jets on their attack
// runs firing when the ape is in their sights, 6 ships turning to it), 50 shells kept in flight
// from a shell pool, and 30 AI characters walking the navigation mesh toward targets that circle.
// Prints ms per frame (mean, p95, worst), the split into physics, logic and animation, and the
// heap allocations of a steady frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/game_app.h"
#include "game/levels/fighter_jet.h"
#include "game/levels/shell_pool.h"
#include "game/levels/shells.h"
#include "game/levels/tank.h"
#include "game/levels/warship.h"
#include "game/persistence/pref_keys.h"
#include "game/types.h"
#include "game/weapons/ai_chase_range.h"
#include "game/weapons/ai_controller.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_manager.h"
#include "support/allocation_counter.h"
#include "support/game_world.h"

namespace {

// Keeps `count` tank shells in flight: each lives 2 s, so a new one leaves every 2/count s from a
// point above the city, outward and away from the ape.
struct ShellStorm : Component {
    Ref<SceneObject> shell;
    int count = 50;
    float clock = 0;
    int fired = 0;
    ObjectPool pool;
    void Update() override {
        SceneObject* s = shell.get();
        if (!s) return;
        clock += Time::deltaTime();
        const float every = tank::kShellSeconds / static_cast<float>(count);
        while (clock >= every) {
            clock -= every;
            const float a = 2.399963f * static_cast<float>(fired++);  // golden-angle spread
            const vec3 dir{std::cos(a), 0.35f, std::sin(a)};
            if (SceneObject* copy = pool.Spawn(*s, transform().position(), math::kIdentity)) {
                if (auto* body = copy->GetComponent<Rigidbody>()) body->SetVelocity(dir * 25.0f);
                Despawn(*copy, tank::kShellSeconds);
            }
        }
    }
    void OnDestroy() override { pool.Clear(); }
};

// A target that circles, for an AI to walk after.
struct Circler : Component {
    vec3 centre{0};
    float radius = 10, phase = 0, speed = 0.25f;
    void Update() override {
        phase += speed * Time::deltaTime();
        transform().SetPosition(centre + vec3{std::cos(phase), 0, std::sin(phase)} * radius);
    }
};

struct Battle {
    std::unique_ptr<World> world;
    std::string dataDir;
    int ai = 0, shellsInFlight = 0;
};

Battle& Shared() {
    static Battle battle = [] {
        Battle b;
        Log::SetLevel(LogLevel::Warn);
        RegisterAllTypes();
        b.world = MakeGameWorld();
        World& w = *b.world;
        b.dataDir = w.application().persistentDataPath;
        SetPref(PrefKeys::kActivity, 1);
        SceneManager::Current()->LoadScene("Gameplay", LoadSceneMode::Single);
        for (int i = 0; i < 240; ++i) w.Frame(1.0f / 60);  // the city is in, level 1 started
        // The ape takes every shell and never falls: the frame stays a battle frame.
        TankBullet::PlayerDamge = 1e9f;
        // The jets and ships leave their (switched off) levels to fly and sail in this one; their
        // activities stay off.
        std::vector<SceneObject*> groups;
        w.ForEachObject([&](SceneObject& o) {
            const Transform* parent = o.transform().parent();
            if (!parent) return;
            const std::string& level = parent->gameObject().name;
            if ((level == "Level2" && o.name == "Jets") ||
                (level == "Level3" && o.name == "Warships"))
                groups.push_back(&o);
        });
        for (SceneObject* g : groups) {
            g->transform().SetParent(nullptr);
            g->SetActive(true);
        }
        // Thirty AI characters: the arena's sparring partner and 29 copies, each walking after a
        // circling target of its own (none of them goes for the ape).
        if (SceneObject* enemy = w.Find("Arena/SparringEnemy")) {
            const vec3 home = enemy->transform().position();
            std::vector<SceneObject*> fighters{enemy};
            for (int i = 0; i < 29; ++i) {
                const float a = 6.2831853f * static_cast<float>(i) / 29;
                fighters.push_back(w.Instantiate(*enemy,
                                                 home + vec3{std::cos(a), 0, std::sin(a)} * 16.0f,
                                                 enemy->transform().rotation()));
            }
            for (size_t i = 0; i < fighters.size(); ++i) {
                SceneObject* f = fighters[i];
                if (!f) continue;
                if (auto* chase = f->GetComponent<AIChaseRange>()) chase->SetEnabled(false);
                SceneObject& mark = w.CreateObject("AITarget");
                auto* c = mark.AddComponent<Circler>();
                c->centre = home + vec3{0, 0, 10};
                c->radius = 8 + static_cast<float>(i % 5) * 4;
                c->phase = static_cast<float>(i);
                if (auto* ai = f->GetComponent<AIController>()) {
                    ai->SetTarget(&mark.transform());
                    ++b.ai;
                }
            }
        }
        std::vector<tank*> guns;
        w.FindAll(guns);
        if (!guns.empty() && guns[0]->FireBall) {
            SceneObject& storm = w.CreateObject("ShellStorm");
            storm.transform().SetPosition({-60, 40, -60});
            storm.AddComponent<ShellStorm>()->shell = guns[0]->FireBall;
        }
        for (int i = 0; i < 300; ++i) w.Frame(1.0f / 60);  // pools and lists warmed up
        return b;
    }();
    return battle;
}

template <class T>
int Count(World& w) {
    std::vector<T*> all;
    w.FindAll(all);
    return static_cast<int>(all.size());
}

void BM_BattleFrame(benchmark::State& state) {
    World& w = *Shared().world;
    std::vector<double> frames;
    frames.reserve(1 << 16);
    FrameProfile sum{};
    const long before = gAllocations.load();
    for (auto _ : state) {
        w.Frame(1.0f / 60);
        const FrameProfile& p = w.profile();
        sum.physics += p.physics;
        sum.update += p.update + p.sequences;
        sum.animation += p.animation;
        if (frames.size() < frames.capacity()) frames.push_back(p.total);
    }
    const long allocations = gAllocations.load() - before;
    const double n = static_cast<double>(state.iterations());
    std::sort(frames.begin(), frames.end());
    double total = 0;
    for (double f : frames) total += f;
    state.counters["frame_ms"] = total / static_cast<double>(frames.size());
    state.counters["p95_ms"] = frames[frames.size() * 95 / 100];
    state.counters["worst_ms"] = frames.back();
    state.counters["physics_ms"] = sum.physics / n;
    state.counters["logic_ms"] = sum.update / n;
    state.counters["animation_ms"] = sum.animation / n;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
    state.counters["tanks"] = Count<tankHit>(w);
    state.counters["jets"] = Count<fighterJet>(w);
    state.counters["ships"] = Count<shiphit>(w);
    state.counters["shells"] = Count<TankBullet>(w);
    state.counters["ai"] = Count<AIController>(w);
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
