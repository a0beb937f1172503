// Giants walking with footsteps: each giant's two feet are kinematic trigger volumes that come
// down on the ground in turn (a step every 0.35 s, 1.2 m apart), each step casting its rays and
// leaving a print, a puff and a sound with the shipped effects. The same scene with the feet held
// in the air gives the frame without steps; the difference, spread over the steps taken, is the
// cost of one step (trigger contact, rays, emission, and the prints' share of particle upkeep).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game_app.h"
#include "frame_stats.h"
#include "game/scripting/steps_manager.h"
#include "game/types.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_system.h"
#include "platform/scene/asset_database.h"
#include "platform/scene/scene_loader.h"
#include "support/game_world.h"

namespace {

std::string Giant(int i) {
    const std::string n = std::to_string(i), z = std::to_string(i * 12);
    auto foot = [](const char* name, float x) {
        return R"({ "name": ")" + std::string(name) +
               R"(", "layer": "Ignore Raycast", "position": [)" + std::to_string(x) +
               R"(, 3, 0], "components": [
                 { "type": "SphereCollider", "radius": 0.22, "isTrigger": true },
                 { "type": "Rigidbody", "isKinematic": true, "useGravity": false },
                 { "type": "StepTrigger", "Wait": 0.25 } ] })";
    };
    return R"({ "id": "Giant)" + n + R"(", "position": [-150, 0, )" + z + R"(], "components": [
        { "type": "CapsuleCollider", "center": [0, 3, 0], "radius": 1.4, "height": 5.8 },
        { "type": "Rigidbody", "isKinematic": true },
        { "type": "StepsManager", "Tracks": "#Giant)" +
           n + R"(/StepEffects/Prints:ParticleSystem",
          "Dust": "#Giant)" +
           n + R"(/StepEffects/Dust:ParticleSystem",
          "WaterSplash": "#Giant)" +
           n + R"(/StepEffects/Splash:ParticleSystem",
          "DustParticles": 10, "GroundLayer": ["Ground", "Building"], "WaterMask": ["Water"],
          "clips": ["audio/footstep.wav"], "WaterClips": ["audio/splash.wav"] } ],
      "children": [ { "id": "StepEffects)" +
           n + R"(", "name": "StepEffects",
                      "prefab": "prefabs/step_effects.json" }, )" +
           foot("Left", -0.6f) + ", " + foot("Right", 0.6f) + " ] }";
}

struct Walk {
    std::unique_ptr<World> world;
    std::string dataDir;
    std::vector<StepsManager*> giants;
    std::vector<Transform*> feet;  // left, right of each giant

    explicit Walk(int count) {
        Log::SetLevel(LogLevel::Warn);
        RegisterAllTypes();
        world = MakeGameWorld();
        World& w = *world;
        dataDir = w.application().persistentDataPath;
        std::string objects = R"({ "id": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
            "components": [{ "type": "BoxCollider", "size": [400, 1, 400] }] })";
        for (int i = 0; i < count; ++i) objects += ", " + Giant(i);
        AssetDatabase assets(DefaultContentDir());
        LoadResult r =
            LoadSceneText(w, assets, R"({ "name": "Walk", "objects": [)" + objects + "] }",
                          "scenes/bench_footsteps.json");
        if (!r.ok) {
            fprintf(stderr, "bench_footsteps: %s\n", r.errors.empty() ? "?" : r.errors[0].c_str());
            std::abort();
        }
        for (int i = 0; i < count; ++i) {
            SceneObject* g = w.Find("Giant" + std::to_string(i));
            giants.push_back(g->GetComponent<StepsManager>());
            feet.push_back(&w.Find("Giant" + std::to_string(i) + "/Left")->transform());
            feet.push_back(&w.Find("Giant" + std::to_string(i) + "/Right")->transform());
        }
        w.Frame(1.0f / 60);
    }
    ~Walk() {
        world.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // Frame `f` of the gait: every 21 frames (0.35 s) the next foot of each giant comes down 1.2 m
    // further on and the other one lifts. The walk turns back at the ground's edge.
    void Pose(int f, bool walking) {
        const int step = f / 21;
        for (size_t g = 0; g < giants.size(); ++g) {
            const float x = -150 + static_cast<float>((step % 250)) * 1.2f;
            const Transform& root = giants[g]->transform();
            for (int side = 0; side < 2; ++side) {
                const bool down = walking && (step % 2) == side;
                Transform& t = *feet[g * 2 + side];
                t.SetPosition(
                    vec3(x + (side ? 0.6f : -0.6f), down ? 0.1f : 3.0f, root.position().z));
            }
        }
    }

    int Steps() const {
        int n = 0;
        for (StepsManager* m : giants) n += m->Tracks ? m->Tracks.get()->particleCount() : 0;
        return n;
    }
};

double RunFrames(Walk& walk, int frames, bool walking, FrameStats* stats) {
    double total = 0;
    for (int f = 0; f < frames; ++f) {
        walk.Pose(f, walking);
        const auto t0 = std::chrono::steady_clock::now();
        walk.world->Frame(1.0f / 60);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        total += ms;
        if (stats) stats->Add(ms);
    }
    return total;
}

void BM_GiantsWalkingWithFootsteps(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    constexpr int kFrames = 1200;  // 20 s: the prints (25 s) are still all alive at the end
    double perStepUs = 0, walkingMs = 0, standingMs = 0;
    int steps = 0;
    FrameStats stats(kFrames * 8);
    for (auto _ : state) {
        Walk still(count);
        standingMs = RunFrames(still, kFrames, false, nullptr) / kFrames;
        Walk walk(count);
        const int before = walk.Steps();
        walkingMs = RunFrames(walk, kFrames, true, &stats) / kFrames;
        steps = walk.Steps() - before;
        perStepUs = steps ? (walkingMs - standingMs) * kFrames * 1000.0 / steps : 0;
    }
    stats.Report(state);
    state.counters["standing_mean_ms"] = standingMs;
    state.counters["steps"] = steps;
    state.counters["us_per_step"] = perStepUs;
    state.SetLabel(std::to_string(count) + " giants, a step each 0.35 s");
}
BENCHMARK(BM_GiantsWalkingWithFootsteps)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
