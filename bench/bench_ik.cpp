// The cost of IK on a crowd of apes: each ape plays the shipped controller on the shipped model
// over a street with a kerb, with foot placement (two ground rays a frame), a head-and-spine look
// at a moving point and both hands pulled halfway to targets. The same frame without the IK
// components gives the difference.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/types.h"
#include "platform/animation/animator.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/ik/full_body_biped_ik.h"
#include "platform/ik/grounder_ik.h"
#include "platform/ik/look_at_ik.h"
#include "platform/physics/physics.h"
#include "platform/scene/asset_database.h"
#include "platform/scene/scene_loader.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

void Box(World& world, vec3 position, vec3 size) {
    SceneObject& o = world.CreateObject("Box");
    o.SetActive(false);  // the collider takes its size when activated
    o.transform().SetPosition(position);
    o.AddComponent<BoxCollider>()->size = size;
    o.SetActive(true);
}

void BM_ApeIk(benchmark::State& state) {
    static const bool registered = (RegisterAllTypes(), true);
    (void)registered;
    World world;
    world.AddSystem<PhysicsWorld>();
    AssetDatabase assets;
    std::string error;
    AnimatorControllerRef controller =
        AnimationAssets::LoadController("animation/brakka.controller.json", error);
    if (!controller) return state.SkipWithError(error.c_str());
    const auto count = static_cast<int>(state.range(0));
    const bool ik = state.range(1) != 0;
    Box(world, {0, -0.5f, 0}, {20.0f * static_cast<float>(count), 1, 20});
    Box(world, {0, 0.15f, -0.6f}, {20.0f * static_cast<float>(count), 0.3f, 1});  // the kerb
    SceneObject& spot = world.CreateObject("Spot");
    std::vector<Animator*> apes;
    for (int i = 0; i < count; ++i) {
        LoadResult r = LoadPrefabFile(world, assets, "prefabs/ape_model.json");
        if (!r.ok) return state.SkipWithError(r.errors.empty() ? "no ape" : r.errors[0].c_str());
        SceneObject& ape = *r.roots[0];
        ape.transform().SetPosition({8.0f * static_cast<float>(i), 0, 0});
        Animator* a = ape.GetComponent<Animator>();
        a->SetController(controller);
        apes.push_back(a);
        if (!ik) continue;
        ape.AddComponent<GrounderIK>();
        auto* look = ape.AddComponent<LookAtIK>();
        look->target = Ref<Transform>(&spot.transform(), &spot);
        look->spine = {"Spine", "Chest"};
        auto* hands = ape.AddComponent<FullBodyBipedIK>();
        SceneObject& grip = world.CreateObject("Grip", nullptr, &ape.transform());
        grip.transform().SetLocalPosition({0, 2.5f, 2});
        for (IKEffector* e : {&hands->leftHandEffector, &hands->rightHandEffector}) {
            e->target = Ref<Transform>(&grip.transform(), &grip);
            e->positionWeight = 0.5f;
        }
    }
    float t = 0;
    auto frame = [&] {
        t += kStep;
        spot.transform().SetPosition({8 * std::sin(t), 4, 6 + 2 * std::cos(t)});
        for (size_t i = 0; i < apes.size(); ++i)
            apes[i]->SetFloat("Walk", 0.5f + 0.5f * std::sin(t + static_cast<float>(i)));
        world.Frame(kStep);
    };
    for (int i = 0; i < 10; ++i) frame();  // bones found, bodies built
    for (auto _ : state) frame();
    state.counters["per_ape"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ApeIk)
    ->ArgNames({"apes", "ik"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({50, 0})
    ->Args({50, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
