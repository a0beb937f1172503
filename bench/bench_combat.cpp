// The hot path of melee combat: an open hit box querying a city block of 400 boxes, as it does
// every physics step, with a plain box or a recovering building in reach.
#include <benchmark/benchmark.h>

#include "game/combat/hit_box.h"
#include "game/levels/building.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace {

constexpr int kBuildingLayer = 8;

// 400 static boxes on a 20 x 20 grid, 10 m apart; the hit box sits among them.
struct Block {
    World world;
    HitBox* box = nullptr;
    Block(bool receivers) {
        world.MakeCurrent();
        world.AddSystem<PhysicsWorld>();
        for (int x = 0; x < 20; ++x)
            for (int z = 0; z < 20; ++z) {
                SceneObject& o = world.CreateObject("Box");
                o.layer = kBuildingLayer;
                o.transform().SetPosition({x * 10.0f, 0, z * 10.0f});
                o.transform().SetLocalScale(vec3(8));
                o.AddComponent<BoxCollider>();
                if (receivers) o.AddComponent<building>()->Health = 1 << 30;
            }
        SceneObject& hand = world.CreateObject("Hand");
        hand.transform().SetPosition({100, 0, 104.5f});  // against one box's face
        box = hand.AddComponent<HitBox>();
        box->BoxSize = vec3(1.5f);
        box->mask = 1 << kBuildingLayer;
        world.Frame(0.02f);
        box->startCheckingCollision();
    }
};

void BM_OpenHitBoxStep(benchmark::State& state) {
    Block block(state.range(0) != 0);
    block.box->hitData.Damage = 1;
    for (auto _ : state) block.box->HitBoxUpdate();
    state.SetLabel(state.range(0) ? "a building in reach" : "a plain box in reach");
}
BENCHMARK(BM_OpenHitBoxStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
