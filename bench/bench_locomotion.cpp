// Locomotion of a crowd of characters built like the ape: each frame every one is steered
// (ground rays, forward ray, turn, lean, animator parameters), the physics steps and the animators
// hand their root motion back to the locomotion. Timed per character, with the heap allocations
// of a steady frame (there should be none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "game/character/character_controller.h"
#include "game/types.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_system.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "support/allocation_counter.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kGround = 3, kBuilding = 8;

// Calls Move every frame with a slowly wandering stick, as the input or the AI would.
struct Wander : Component {
    CharacterController* character = nullptr;
    float phase = 0;
    void Update() override {
        phase += kStep * 0.7f;
        character->Move(vec3(std::sin(phase), 0, std::cos(phase * 0.6f)), false);
    }
};

void BM_MoveCharacters(benchmark::State& state) {
    static const bool registered = (RegisterAllTypes(), true);
    (void)registered;
    World world;
    world.AddSystem<PhysicsWorld>();
    world.AddSystem<AnimatorSystem>(&world);
    std::string error;
    AnimatorControllerRef controller =
        AnimationAssets::LoadController("animation/brakka.controller.json", error);
    DataAsset<Grounder> grounder(DataAssets::Load<Grounder>("characters/ape.grounder.json", error),
                                 "characters/ape.grounder.json");
    if (!controller || !grounder) {
        state.SkipWithError(error.c_str());
        return;
    }
    SceneObject& ground = world.CreateUnplaced("Ground", nullptr);
    ground.layer = kGround;
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>()->size = {400, 1, 400};
    world.Place({&ground});

    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        SceneObject& o = world.CreateUnplaced("Ape", nullptr);
        o.transform().SetPosition(
            {static_cast<float>(i % 10) * 12 - 60, 0, static_cast<float>(i / 10) * 12 - 60});
        auto* capsule = o.AddComponent<CapsuleCollider>();
        capsule->center = {0, 2.9f, 0};
        capsule->radius = 1.4f;
        capsule->height = 5.8f;
        o.AddComponent<Rigidbody>();
        o.AddComponent<Animator>()->SetController(controller);
        auto* cc = o.AddComponent<CharacterController>();
        cc->m_Grounder = grounder;
        cc->GroundMask = LayerMask(1 << kGround);
        cc->ForwardMask = LayerMask(1 << kBuilding);
        cc->ForwarCastHeight = 1.5f;
        cc->ForwarCastDistance = 2.2f;
        cc->UseRootMotion = i % 2 == 0;
        auto* w = o.AddComponent<Wander>();
        w->character = cc;
        w->phase = static_cast<float>(i);
        world.Place({&o});
    }
    for (int i = 0; i < 30; ++i) world.Frame(kStep);  // parameters made, scratch lists at size
    const long before = gAllocations.load();
    for (auto _ : state) world.Frame(kStep);
    state.counters["per_character"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MoveCharacters)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
