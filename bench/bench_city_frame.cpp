// A whole frame of the city level without drawing, as the crowd grows: the shipped gameplay scene
// and city with the ape played by the bot, N sparring characters walking in small circles (each
// steered through its locomotion every frame, standing in for the AI, whose own components are
// taken off) and B
// buildings. Each size is its own world. Reports the mean, p95 and worst frame, the split into the
// frame's phases, the cost of each character added since the previous size, and the allocations
// of the steady frames (which should be none).
//
// The last benchmark is the floor: the same crowd as plain structs (pose, velocity, a few bones)
// updated in one loop, and the city frame of 200 characters as a multiple of it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "frame_stats.h"
#include "game/character/character_controller.h"
#include "game/levels/building.h"
#include "game/persistence/pref_keys.h"
#include "game/types.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "support/allocation_counter.h"
#include "support/game_world.h"

namespace {

constexpr float kStep = 1.0f / 60;

// Walks its character in a slow circle, standing in for the AI's per-frame steering.
struct CircleWalker : Component {
    float phase = 0;
    CharacterController* controller = nullptr;
    void Start() override { controller = GetComponent<CharacterController>(); }
    void Update() override {
        if (!controller) return;
        phase += 0.6f * Time::deltaTime();
        controller->Move({std::cos(phase) * 0.5f, 0, std::sin(phase) * 0.5f}, false);
    }
};

struct City {
    std::unique_ptr<World> world;
    int characters = 0;  // sparring characters walking
    int buildings = 0;
};

// The city with `characters` sparring characters on a grid around the arena and `buildings`
// buildings (the city's ten and more on a grid away from the walls), settled for a second.
std::unique_ptr<City> MakeCity(int characters, int buildings, bool asShipped = false) {
    auto c = std::make_unique<City>();
    Log::SetLevel(LogLevel::Warn);
    RegisterAllTypes();
    c->world = MakeGameWorld(/*autoplay=*/true);
    World& w = *c->world;
    SetPref(PrefKeys::kActivity, 0);
    SceneManager::Current()->LoadScene("Gameplay", LoadSceneMode::Single);
    for (int i = 0; i < 240; ++i) w.Frame(kStep);  // the city is in, level 0 started
    if (asShipped) return c;
    if (SceneObject* enemy = w.Find("Arena/SparringEnemy")) {
        // AI-free: the crowd stands for what the engine pays per character, steered by the walker.
        // The agent sits on a child ("Agent"): take it off there too, or the crowd's avoidance
        // runs for every character.
        std::vector<SceneObject*> parts{enemy};
        for (Transform* t : enemy->transform().children()) parts.push_back(&t->gameObject());
        for (SceneObject* part : parts)
            for (const char* ai : {"AIController", "AIChaseRange", "NavMeshAgent"})
                while (Component* c = part->GetComponent(ai)) w.DestroyNow(*c);
        const vec3 centre = enemy->transform().position();
        // A square grid, 5 m apart (a capsule is 2.8 m wide), the shipped one among them.
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(characters))));
        for (int i = 1; i < characters; ++i) {
            const float x = static_cast<float>(i % side) - static_cast<float>(side) / 2;
            const float z = static_cast<float>(i / side) - static_cast<float>(side) / 2;
            w.Instantiate(*enemy, centre + vec3{x, 0, z} * 5.0f, enemy->transform().rotation());
        }
        std::vector<CharacterController*> walkers;
        w.FindAll(walkers);
        for (CharacterController* cc : walkers)
            if (cc->gameObject().tag == "AI") {
                cc->gameObject().AddComponent<CircleWalker>();
                ++c->characters;
            }
    }
    std::vector<building*> shipped;
    w.FindAll(shipped);
    c->buildings = static_cast<int>(shipped.size());
    if (!shipped.empty())
        for (int i = 0; c->buildings < buildings; ++i, ++c->buildings) {
            const vec3 at{-150.0f + 30.0f * static_cast<float>(i % 10), 0,
                          -150.0f + 30.0f * static_cast<float>(i / 10) - 400};
            w.Instantiate(shipped[0]->gameObject(), at, shipped[0]->transform().rotation());
        }
    for (int i = 0; i < 60; ++i) w.Frame(kStep);
    return c;
}

// Mean frame of each size, for the cost of the characters added between sizes.
std::map<int, double>& MeanBySize() {
    static std::map<int, double> m;
    return m;
}

void BM_CityFrame(benchmark::State& state) {
    const int characters = static_cast<int>(state.range(0));
    const int buildings = static_cast<int>(state.range(1));
    auto city = MakeCity(characters, buildings);
    World& w = *city->world;
    FrameStats stats(static_cast<size_t>(state.max_iterations));
    FrameProfile sum{};
    long allocations = 0;
    long worstAllocations = 0;
    long framesWithAllocations = 0;
    AllocationTrace::Start();
    for (auto _ : state) {
        const long before = gAllocations.load(std::memory_order_relaxed);
        w.Frame(kStep);
        const long made = gAllocations.load(std::memory_order_relaxed) - before;
        allocations += made;
        worstAllocations = std::max(worstAllocations, made);
        framesWithAllocations += made > 0;
        const FrameProfile& p = w.profile();
        stats.Add(p.total);
        sum.physics += p.physics;
        sum.input += p.input;
        sum.update += p.update;
        sum.sequences += p.sequences;
        sum.timeline += p.timeline;
        sum.animation += p.animation;
        sum.lateUpdate += p.lateUpdate;
        sum.endOfFrame += p.endOfFrame + p.render;
    }
    AllocationTrace::Stop(("city frame, " + std::to_string(characters) + " characters, " +
                           std::to_string(buildings) + " buildings")
                              .c_str());
    const double n = static_cast<double>(stats.count());
    stats.Report(state);
    state.counters["physics_ms"] = sum.physics / n;
    state.counters["input_ms"] = sum.input / n;
    state.counters["update_ms"] = sum.update / n;
    state.counters["sequences_ms"] = sum.sequences / n;
    state.counters["timeline_ms"] = sum.timeline / n;
    state.counters["animation_ms"] = sum.animation / n;
    state.counters["late_ms"] = sum.lateUpdate / n;
    state.counters["end_ms"] = sum.endOfFrame / n;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
    state.counters["allocs_worst_frame"] = static_cast<double>(worstAllocations);
    state.counters["frames_with_allocs"] = static_cast<double>(framesWithAllocations);
    state.counters["characters"] = city->characters;
    state.counters["buildings"] = city->buildings;
    // The cost of each character added since the next smaller size of the same building count.
    if (buildings == 100) {
        auto& means = MeanBySize();
        const double mean = stats.Mean();
        if (auto it = means.lower_bound(characters); it != means.begin()) {
            --it;
            state.counters["per_added_us"] =
                (mean - it->second) * 1000.0 / static_cast<double>(characters - it->first);
        }
        means[characters] = mean;
    }
}
BENCHMARK(BM_CityFrame)
    ->ArgNames({"characters", "buildings"})
    ->Args({10, 100})
    ->Args({50, 100})
    ->Args({200, 100})
    ->Args({1000, 100})
    ->Args({20, 10})
    ->Args({20, 400})
    ->Args({20, 1000})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

// Level 0 as the headless game plays it (the bot and the shipped city, nothing added or taken
// off), counting the heap allocations of every frame after the first ten seconds: a steady game
// allocates none.
void BM_Level0Allocations(benchmark::State& state) {
    auto city = MakeCity(0, 0, true);
    World& w = *city->world;
    for (int i = 0; i < 360; ++i) w.Frame(kStep);  // with the 240 above: ten seconds
    const int frames = static_cast<int>(state.range(0));
    long total = 0, worst = 0, framesWith = 0;
    AllocationTrace::Start();
    for (auto _ : state)
        for (int f = 0; f < frames; ++f) {
            const long before = gAllocations.load(std::memory_order_relaxed);
            w.Frame(kStep);
            const long made = gAllocations.load(std::memory_order_relaxed) - before;
            total += made;
            worst = std::max(worst, made);
            framesWith += made > 0;
        }
    AllocationTrace::Stop("level 0");
    state.counters["frames"] = frames;
    state.counters["allocs_total"] = static_cast<double>(total);
    state.counters["frames_with_allocs"] = static_cast<double>(framesWith);
    state.counters["allocs_worst_frame"] = static_cast<double>(worst);
}
// Four minutes of game time after the first ten seconds: the whole level, won by the bot.
BENCHMARK(BM_Level0Allocations)
    ->ArgName("frames")
    ->Arg(14'400)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The floor: the same crowd as plain data, with what a frame of theirs at least does (integrate a
// velocity, turn toward it, pose a few bones) in one tight loop over contiguous structs.
struct PlainCharacter {
    vec3 position{0};
    vec3 velocity{0};
    quat rotation{1, 0, 0, 0};
    float phase = 0;
    quat bones[24];
    vec3 boneWorld[24];
};

double PlainCrowdFrameMs(std::vector<PlainCharacter>& crowd, int frames) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f)
        for (PlainCharacter& c : crowd) {
            c.phase += 0.6f * kStep;
            c.velocity = vec3{std::cos(c.phase), 0, std::sin(c.phase)} * 3.0f;
            c.position += c.velocity * kStep;
            c.rotation = math::Slerp(c.rotation, math::LookRotation(c.velocity), 0.2f);
            quat parent = c.rotation;
            vec3 at = c.position;
            for (int b = 0; b < 24; ++b) {
                c.bones[b] =
                    math::AngleAxis(std::sin(c.phase + static_cast<float>(b)) * 20, math::kRight);
                parent = parent * c.bones[b];
                at += parent * vec3(0, 0.2f, 0);
                c.boneWorld[b] = at;
            }
        }
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / frames;
}

void BM_PlainStructCrowd(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<PlainCharacter> crowd(count);
    for (size_t i = 0; i < count; ++i) crowd[i].phase = static_cast<float>(i);
    double ms = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        ms += PlainCrowdFrameMs(crowd, 1);
        ++frames;
        benchmark::DoNotOptimize(crowd.data());
    }
    const double plain = ms / static_cast<double>(frames);
    state.counters["plain_ms"] = plain;
    if (auto it = MeanBySize().find(static_cast<int>(count)); it != MeanBySize().end() && plain > 0)
        state.counters["city_over_plain"] = it->second / plain;
}
BENCHMARK(BM_PlainStructCrowd)
    ->ArgName("characters")
    ->Arg(200)
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
