// A static triangle mesh under ray casts (particle systems' curve: bench_scaling).
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace {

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
