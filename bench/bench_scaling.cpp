// Curves of the engine's per-object systems, each against its own count, with the whole frame's
// mean, p95 and worst and its heap allocations: rigid bodies falling and settling onto a floor,
// looping particle systems at their cap, and navigation agents crossing the city.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frame_stats.h"
#include "game/types.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_system.h"
#include "platform/scene/scene_manager.h"
#include "support/allocation_counter.h"
#include "support/game_world.h"

namespace {

constexpr float kStep = 1.0f / 60;

// Runs the timed frames of `state`, recording each frame's time and the allocations it made.
void TimedFrames(benchmark::State& state, World& w) {
    FrameStats stats(static_cast<size_t>(state.max_iterations));
    long allocations = 0, framesWith = 0;
    for (auto _ : state) {
        const long before = gAllocations.load(std::memory_order_relaxed);
        w.Frame(kStep);
        const long made = gAllocations.load(std::memory_order_relaxed) - before;
        allocations += made;
        framesWith += made > 0;
        stats.Add(w.profile().total);
    }
    stats.Report(state);
    const double n = static_cast<double>(std::max<size_t>(stats.count(), 1));
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
    state.counters["frames_with_allocs"] = static_cast<double>(framesWith);
}

// Boxes dropped in a loose grid over a floor, a few metres up, so the timed frames hold bodies
// falling, hitting, stacking and going to sleep: the physics step and the sync of their
// transforms. Every 60th frame a tenth of them is thrown up again, so the scene never sleeps.
void BM_PhysicsBodies(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    World w;
    w.MakeCurrent();
    w.AddSystem<PhysicsWorld>();
    SceneObject& floor = w.CreateUnplaced("Floor", nullptr);
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>()->size = {400, 1, 400};
    w.Place({&floor});
    std::vector<Rigidbody*> bodies;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    for (int i = 0; i < count; ++i) {
        SceneObject& o = w.CreateUnplaced("Box", nullptr);
        const float x = static_cast<float>(i % side) - static_cast<float>(side) / 2;
        const float z = static_cast<float>(i / side) - static_cast<float>(side) / 2;
        o.transform().SetPosition({x * 1.6f, 2.0f + static_cast<float>(i % 3), z * 1.6f});
        o.AddComponent<BoxCollider>();
        bodies.push_back(o.AddComponent<Rigidbody>());
        w.Place({&o});
    }
    for (int i = 0; i < 30; ++i) w.Frame(kStep);
    int frame = 0;
    // The throws are part of the frame the game would pay: they run inside the timed loop.
    struct Thrower : Component {
        std::vector<Rigidbody*>* bodies = nullptr;
        int* frame = nullptr;
        void Update() override {
            if (++*frame % 60 != 0) return;
            for (size_t i = static_cast<size_t>(*frame / 60 % 10); i < bodies->size(); i += 10)
                (*bodies)[i]->AddForce({0, 6, 0}, ForceMode::VelocityChange);
        }
    };
    SceneObject& t = w.CreateUnplaced("Thrower", nullptr);
    auto* thrower = t.AddComponent<Thrower>();
    thrower->bodies = &bodies;
    thrower->frame = &frame;
    w.Place({&t});
    for (int i = 0; i < 60; ++i) w.Frame(kStep);  // lists and contact caches at size
    TimedFrames(state, w);
    state.counters["bodies"] = count;
}
BENCHMARK(BM_PhysicsBodies)
    ->ArgName("bodies")
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(4000)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

// Looping dust systems at their 200-particle cap (emission by rate, gravity, size over life), as
// a smashed city block keeps them.
void BM_ParticleSystems(benchmark::State& state) {
    const int systems = static_cast<int>(state.range(0));
    World w;
    w.MakeCurrent();
    for (int i = 0; i < systems; ++i) {
        SceneObject& o = w.CreateObject("Dust");
        o.SetActive(false);
        o.transform().SetPosition({static_cast<float>(i) * 3.0f, 0, 0});
        auto* ps = o.AddComponent<ParticleSystem>();
        ps->loop = true;
        ps->rateOverTime = 200;
        ps->startLifetime = 1;
        ps->maxParticles = 200;
        ps->gravityModifier = 0.3f;
        ps->sizeOverLifetime = 2;
        o.SetActive(true);
    }
    for (int i = 0; i < 120; ++i) w.Frame(kStep);  // up to the cap
    TimedFrames(state, w);
    state.counters["particles"] = static_cast<double>(systems) * 200;
}
BENCHMARK(BM_ParticleSystems)
    ->ArgName("systems")
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

// Navigation agents alone crossing the shipped city between street points, turned round every
// five seconds: the crowd's update and the agents' transforms, on the city's own mesh.
void BM_NavigationAgents(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    static const bool registered = (RegisterAllTypes(), true);
    (void)registered;
    std::unique_ptr<World> world = MakeGameWorld(/*autoplay=*/false);
    World& w = *world;
    Log::SetLevel(LogLevel::Warn);
    if (!SceneManager::Current()->LoadScene("City", LoadSceneMode::Single)) {
        state.SkipWithError("the city did not load");
        return;
    }
    w.Frame(kStep);
    NavMesh* nav = w.GetSystem<NavMesh>();
    if (!nav || !nav->ready()) {
        state.SkipWithError("the city has no navigation mesh");
        return;
    }
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < count; ++i) {
        SceneObject& o = w.CreateObject("Walker");
        o.transform().SetPosition({-150.0f + 300.0f * static_cast<float>(i % 60) / 60, 0,
                                   (i % 2 ? -5.0f : 5.0f) + static_cast<float>(i / 60) * 2});
        auto* a = o.AddComponent<NavMeshAgent>();
        a->radius = 1.4f;
        a->height = 5.8f;
        a->speed = 6;
        a->acceleration = 30;
        agents.push_back(a);
    }
    struct Turner : Component {
        std::vector<NavMeshAgent*>* agents = nullptr;
        int frame = 0;
        void Update() override {
            if (frame++ % 300 != 0) return;
            const float x = frame / 300 % 2 ? 150.0f : -150.0f;
            for (size_t i = 0; i < agents->size(); ++i)
                (*agents)[i]->SetDestination({x, 0,
                                              -100.0f + 200.0f * static_cast<float>(i) /
                                                            static_cast<float>(agents->size())});
        }
    };
    auto* turner = w.CreateObject("Turner").AddComponent<Turner>();
    turner->agents = &agents;
    for (int i = 0; i < 60; ++i) w.Frame(kStep);
    TimedFrames(state, w);
    state.counters["agents"] = nav->agentCount();
}
BENCHMARK(BM_NavigationAgents)
    ->ArgName("agents")
    ->Arg(10)
    ->Arg(30)
    ->Arg(100)
    ->Arg(NavMesh::kMaxAgents)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
