// The per-frame cost of particle effects: 50 dust systems at their cap, emitting by rate and
// simulating gravity and size over life, as a smashed city block keeps them in steady state; and
// a static triangle mesh under ray casts.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_system.h"

namespace {

void BM_ParticleFrame(benchmark::State& state) {
    World world;
    world.MakeCurrent();
    const int systems = static_cast<int>(state.range(0));
    for (int i = 0; i < systems; ++i) {
        SceneObject& o = world.CreateObject("Dust");
        o.SetActive(false);
        o.transform().SetPosition({i * 3.0f, 0, 0});
        auto* ps = o.AddComponent<ParticleSystem>();
        ps->loop = true;
        ps->rateOverTime = 200;
        ps->startLifetime = 1;
        ps->maxParticles = 200;
        ps->gravityModifier = 0.3f;
        ps->sizeOverLifetime = 2;
        o.SetActive(true);
    }
    for (int i = 0; i < 120; ++i) world.Frame(1.0f / 60.0f);  // up to the cap
    for (auto _ : state) world.Frame(1.0f / 60.0f);
    state.counters["particles"] = static_cast<double>(systems) * 200;
    state.SetItemsProcessed(state.iterations() * systems * 200);
}
BENCHMARK(BM_ParticleFrame)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

// A 64 x 64 grid of quads (8,192 triangles) as one street mesh, hit by downward rays.
void BM_RaycastMeshCollider(benchmark::State& state) {
    World world;
    world.MakeCurrent();
    world.AddSystem<PhysicsWorld>();
    SceneObject& o = world.CreateObject("Street");
    o.SetActive(false);
    auto* mc = o.AddComponent<MeshCollider>();
    constexpr int n = 64;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            mc->vertices.push_back({x * 2.0f, std::sin(x * 0.3f) * 0.2f, z * 2.0f});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            mc->triangles.insert(mc->triangles.end(), {a, c, b, b, c, d});
        }
    o.SetActive(true);
    world.Frame(0.02f);
    RaycastHit hit;
    float x = 0;
    for (auto _ : state) {
        x = x > 120 ? 1 : x + 1.7f;
        benchmark::DoNotOptimize(Physics::Raycast({x, 10, x * 0.9f}, {0, -1, 0}, hit, 50));
    }
}
BENCHMARK(BM_RaycastMeshCollider)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
