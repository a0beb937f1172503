// Navigation: the bake of the shipped city (cold, and from its cache file), one tile rebuilt,
// the main thread's share of a frame while a collapsed building's tiles are rebuilt, and 30 AI
// characters on the mesh (the crowd alone, and whole frames with their brains, locomotion and
// animators).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/game_app.h"
#include "game/core/game_manager.h"
#include "game/types.h"
#include "game/weapons/ai_chase_range.h"
#include "game/weapons/ai_controller.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/nav/nav.h"
#include "platform/scene/asset_database.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene_manager.h"
#include "support/game_world.h"

namespace {

using Clock = std::chrono::steady_clock;

struct City {
    std::unique_ptr<World> world;
    std::string dataDir;
    NavMesh* nav = nullptr;
    NavMeshBuildSettings settings;
};

// The shipped city on its own, baked once by its surface.
City& Shared() {
    static City city = [] {
        City c;
        Log::SetLevel(LogLevel::Warn);
        RegisterAllTypes();
        c.world = MakeGameWorld();
        World& w = *c.world;
        c.dataDir = w.application().persistentDataPath;
        SceneManager::Current()->LoadScene("City", LoadSceneMode::Single);
        w.Frame(1.0f / 60);
        c.nav = w.GetSystem<NavMesh>();
        c.settings = w.FindFirstActive<NavMeshSurface>()->settings();
        return c;
    }();
    city.world->MakeCurrent();
    return city;
}

void BM_BakeCityCold(benchmark::State& state) {
    City& c = Shared();
    NavMeshBakeReport r;
    for (auto _ : state) c.nav->Bake(*c.world, c.settings, "", &r);
    state.counters["tiles"] = r.tiles;
    state.counters["triangles"] = r.triangles;
}
BENCHMARK(BM_BakeCityCold)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BakeCityFromCache(benchmark::State& state) {
    City& c = Shared();
    NavMeshBakeReport r;
    c.nav->Bake(*c.world, c.settings, c.dataDir, &r);  // writes the file
    for (auto _ : state) c.nav->Bake(*c.world, c.settings, c.dataDir, &r);
    state.counters["fromCache"] = r.fromCache;
    state.counters["fileKB"] = static_cast<double>(std::filesystem::file_size(r.cachePath)) / 1024;
}
BENCHMARK(BM_BakeCityFromCache)->Unit(benchmark::kMillisecond)->Iterations(20);

// One tile of the city with a building on it, on the calling thread.
void BM_RebuildOneTile(benchmark::State& state) {
    City& c = Shared();
    c.nav->Bake(*c.world, c.settings, "");
    int tx, tz;
    c.nav->TileAt(c.world->Find("Buildings/Tower0")->transform().position(), tx, tz);
    double worst = 0;
    for (auto _ : state) worst = std::max(worst, c.nav->RebuildTileNow(tx, tz));
    state.counters["worstMs"] = worst;
}
BENCHMARK(BM_RebuildOneTile)->Unit(benchmark::kMillisecond)->Iterations(50);

// A tower collapses and comes back again and again: its tiles are rebuilt one after another on
// the worker while the main thread runs the navigation update at a 60 Hz pace. Reports the main
// thread's milliseconds per update, their worst, and the tiles swapped in.
void BM_MainThreadDuringRebuilds(benchmark::State& state) {
    City& c = Shared();
    c.nav->Bake(*c.world, c.settings, "");
    NavMeshObstacle* tower = c.world->Find("Buildings/Tower0")->GetComponent<NavMeshObstacle>();
    double worst = 0, total = 0;
    int updates = 0, swapped = 0;
    auto next = Clock::now();
    for (auto _ : state) {
        if (c.nav->pendingTiles() == 0) {
            tower->SetEnabled(!tower->enabled());
            swapped += 4;
        }
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
        const auto t0 = Clock::now();
        c.nav->Update();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        worst = std::max(worst, ms);
        total += ms;
        ++updates;
    }
    tower->SetEnabled(true);
    c.nav->FinishRebuilds();
    state.counters["meanMs"] = total / std::max(updates, 1);
    state.counters["worstMs"] = worst;
    state.counters["tilesAsked"] = swapped;
}
BENCHMARK(BM_MainThreadDuringRebuilds)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(240)
    ->UseRealTime();

// 30 agents alone crossing the city between the street points, the crowd's update per frame.
void BM_Crowd30Agents(benchmark::State& state) {
    City& c = Shared();
    c.nav->Bake(*c.world, c.settings, "");
    World& w = *c.world;
    std::vector<SceneObject*> walkers;
    for (int i = 0; i < 30; ++i) {
        SceneObject& o = w.CreateObject("Walker");
        o.transform().SetPosition({-150.0f + 10 * i, 0, (i % 2) ? -5.0f : 5.0f});
        auto* a = o.AddComponent<NavMeshAgent>();
        a->radius = 1.4f;
        a->height = 5.8f;
        a->speed = 6;
        a->acceleration = 30;
        walkers.push_back(&o);
    }
    w.Frame(1.0f / 60);
    int frame = 0;
    double update = 0;
    for (auto _ : state) {
        if (frame++ % 300 == 0)
            for (size_t i = 0; i < walkers.size(); ++i)
                walkers[i]->GetComponent<NavMeshAgent>()->SetDestination(
                    {(frame / 300 % 2 ? 150.0f : -150.0f), 0, -100.0f + 7 * static_cast<float>(i)});
        w.Frame(1.0f / 60);
        update += w.profile().update;
    }
    state.counters["agents"] = c.nav->agentCount();
    // The update phase of these frames is the crowd's (the city has nothing else to update).
    state.counters["crowdMsPerFrame"] = update / std::max(frame, 1);
    for (SceneObject* o : walkers) w.DestroyNow(*o);
}
BENCHMARK(BM_Crowd30Agents)->Unit(benchmark::kMillisecond)->Iterations(600);

// 30 of the city's sparring partners on their AI controllers chasing a target that walks a
// circle: whole frames without drawing (their brains, the crowd, locomotion, physics, animators).
void BM_Frame30AICharacters(benchmark::State& state) {
    City& c = Shared();
    c.nav->Bake(*c.world, c.settings, "");
    World& w = *c.world;
    std::string json = R"({ "name": "Fighters", "objects": [
      { "id": "Target", "layer": "Player", "position": [0, 0, 30],
        "components": [ { "type": "Animator" } ] })";
    for (int i = 0; i < 30; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 30;
        json += fmt::format(R"(, {{ "id": "Fighter{}", "prefab": "prefabs/sparring_enemy.json",
            "position": [{}, 0, {}] }})",
                            i, std::cos(a) * 40, 30 + std::sin(a) * 40);
    }
    json += "] }";
    AssetDatabase assets(DefaultContentDir());
    LoadResult r = LoadSceneText(w, assets, json, "bench/fighters.json");
    if (!r.ok) {
        state.SkipWithError(r.errors.empty() ? "load failed" : r.errors[0].c_str());
        return;
    }
    SceneObject& gm = w.CreateObject("GameManager");
    SceneObject* target = w.Find("Target");
    gm.AddComponent<GameManager>()->Player = Ref<Animator>(target->GetComponent<Animator>());
    std::vector<AIChaseRange*> ranges;
    w.FindAll(ranges);
    for (AIChaseRange* cr : ranges) cr->SetEnabled(false);
    for (int i = 0; i < 30; ++i) w.Frame(1.0f / 60);
    double total = 0, worst = 0, physics = 0, update = 0, animation = 0;
    int frames = 0;
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60;
        target->transform().SetPosition({std::cos(t * 0.3f) * 25, 0, 30 + std::sin(t * 0.3f) * 25});
        w.Frame(1.0f / 60);
        const FrameProfile& p = w.profile();
        total += p.total;
        worst = std::max(worst, p.total);
        physics += p.physics;
        update += p.update + p.sequences;
        animation += p.animation;
        ++frames;
    }
    state.counters["msPerFrame"] = total / frames;
    state.counters["worstMs"] = worst;
    state.counters["physicsMs"] = physics / frames;
    state.counters["logicMs"] = update / frames;
    state.counters["animationMs"] = animation / frames;
    for (SceneObject* root : r.roots) w.DestroyNow(*root);
    w.DestroyNow(gm);
}
BENCHMARK(BM_Frame30AICharacters)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
