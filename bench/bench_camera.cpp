// The camera brain's step: an orbit rig following a moving target among 20 standby rigs, with a
// shake started every frame (the impulse list held at its cap) and, in the second case, a blend
// always under way. Reports the cost per frame and the heap allocations a steady frame makes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/camera/camera_brain.h"
#include "platform/camera/impulse_source.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "support/allocation_counter.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

void BM_CameraBrain(benchmark::State& state) {
    const bool blending = state.range(0) != 0;
    World world;
    SceneObject& eye = world.CreateObject("Main Camera");
    auto* brain = eye.AddComponent<CameraBrain>();
    brain->defaultBlend = {BlendStyle::EaseInOut, 1e9f};  // a blend that never ends
    SceneObject& hero = world.CreateObject("Hero");
    for (int i = 0; i < 20; ++i)
        world.CreateObject("Standby").AddComponent<VirtualCamera>()->Priority = i % 5;
    SceneObject& orbitObject = world.CreateObject("Orbit");
    auto* orbit = orbitObject.AddComponent<OrbitCamera>();
    orbit->Follow = Ref<Transform>(&hero.transform(), &hero);
    orbit->followDamping = 0.2f;
    orbit->m_XAxis.m_InputAxisValue = 0.5f;
    if (!blending) brain->defaultBlend = {BlendStyle::Cut, 0};
    orbit->Priority = 50;
    auto* shaker = world.CreateObject("Shaker").AddComponent<ImpulseSource>();
    world.Frame(kStep);
    if (blending) {  // a higher rig cuts in: the brain blends to it from the orbit rig
        SceneObject& shot = world.CreateObject("Shot");
        auto* v = shot.AddComponent<VirtualCamera>();
        v->Priority = 60;
        v->LookAt = orbit->Follow;
        world.Frame(kStep);
    }
    for (int i = 0; i < 40; ++i) shaker->GenerateImpulse();  // fill the list to its cap
    world.Frame(kStep);

    float x = 0;
    const long before = gAllocations.load();
    for (auto _ : state) {
        x += 0.05f;
        hero.transform().SetPosition({x, 0, 0});
        shaker->GenerateImpulse();
        world.Frame(kStep);
    }
    if (blending && !brain->IsBlending()) state.SkipWithError("the blend ended");
    state.counters["allocs_per_frame"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(brain->transform().position());
}
BENCHMARK(BM_CameraBrain)->Arg(0)->Arg(1)->ArgName("blending");

}  // namespace

BENCHMARK_MAIN();
