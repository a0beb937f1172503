// Drawing a frame of the city: the shipped gameplay scene and city during level 0 (the bot
// playing), rendered through the GL back end on an offscreen surface, with a dust cloud of 500
// particles in view, as curves: the sun's shadow map on and off, 640x360 to 1920x1080, and more
// buildings in view (copies of the city's own). Prints ms per frame split into scene, particles,
// UI and post-processing (the GPU is finished between passes, so the parts add up; on a software
// rasteriser only the ratios between sizes count), and the allocations of the render phase in
// steady state.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "app/game_app.h"
#include "game/levels/building.h"
#include "game/persistence/pref_keys.h"
#include "game/types.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/lighting.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_system.h"
#include "platform/render/ui_overlay.h"
#include "platform/scene/scene_manager.h"
#include "platform/window/window.h"
#include "support/allocation_counter.h"

namespace {

struct Scene {
    std::unique_ptr<World> world;
    RenderSystem* render = nullptr;
    std::string error;
};

// One world per resolution, kept for the run (a GL context each).
Scene& Shared(int width, int height) {
    static std::map<std::pair<int, int>, Scene> worlds;
    auto [it, fresh] = worlds.try_emplace({width, height});
    if (!fresh) return it->second;
    it->second = [&] {
        Scene c;
        Log::SetLevel(LogLevel::Warn);
        RegisterAllTypes();
        char tmpl[] = "/tmp/brakka-bench-XXXXXX";
        c.world = std::make_unique<World>();
        World& w = *c.world;
        w.application().persistentDataPath = mkdtemp(tmpl);
        GameSystems g;
        g.contentDir = DefaultContentDir();
        g.autoplay = true;
        AddGameSystems(w, std::move(g));
        c.render = AddOffscreenRenderer(w, width, height, c.error);
        if (!c.render) return c;
        AddUiOverlay(w, *c.render);  // the HUD, as the game draws it
        c.render->SetProfiling(true);
        SetPref(PrefKeys::kActivity, 0);
        SceneManager::Current()->LoadScene("Gameplay", LoadSceneMode::Single);
        for (int i = 0; i < 240; ++i) w.Frame(1.0f / 60);  // the city is in, level 0 started
        // A dust cloud in front of the player, kept alive for the whole run.
        if (SceneObject* player = w.FindWithTag("Player")) {
            SceneObject& dust = w.CreateObject("BenchDust");
            dust.transform().SetPosition(player->transform().position() + vec3(0, 2, 0));
            auto* ps = dust.AddComponent<ParticleSystem>();
            ps->playOnAwake = false;
            ps->startLifetime = 1e6f;
            ps->startSpeed = 1;
            ps->startSize = 0.8f;
            ps->maxParticles = 500;
            ps->shapeAngle = 90;
            ps->Emit(500);
        }
        for (int i = 0; i < 60; ++i) w.Frame(1.0f / 60);
        return c;
    }();
    return it->second;
}

// Copies of the city's first building on a grid in front of the player until the city has
// `count` more than it shipped with (the copies stay for the following sizes).
void AddBuildings(World& w, int count) {
    static std::map<World*, int> added;
    std::vector<building*> shipped;
    w.FindAll(shipped);
    SceneObject* player = w.FindWithTag("Player");
    if (shipped.empty() || !player) return;
    const vec3 at = player->transform().position();
    const vec3 forward = player->transform().forward();
    const vec3 right = player->transform().right();
    for (int& i = added[&w]; i < count; ++i) {
        const float across = static_cast<float>(i % 20) - 10;
        const float along = static_cast<float>(i / 20);
        w.Instantiate(shipped[0]->gameObject(),
                      at + forward * (60.0f + 25 * along) + right * across * 25.0f,
                      shipped[0]->transform().rotation());
    }
    for (int i = 0; i < 30; ++i) w.Frame(1.0f / 60);
}

void BM_RenderCityFrame(benchmark::State& state) {
    Scene& s = Shared(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    if (!s.render) {
        state.SkipWithError(("no GL context: " + s.error).c_str());
        return;
    }
    World& w = *s.world;
    AddBuildings(w, static_cast<int>(state.range(3)));
    // Shadows 1: the sun's shadow map as shipped; 0: the same frame without it.
    std::vector<Light*> lights;
    w.FindAll(lights);
    for (Light* l : lights) l->shadows = state.range(0) != 0;
    RenderTimings sum;
    double render = 0;
    long allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        w.Frame(1.0f / 60);
        const RenderTimings& t = s.render->timings();
        sum.scene += t.scene;
        sum.particles += t.particles;
        sum.ui += t.ui;
        sum.post += t.post;
        render += w.profile().render;
        // The render phase alone, once more, counting what it allocates.
        const long before = gAllocations.load();
        s.render->Render();
        allocations += gAllocations.load() - before;
        ++frames;
    }
    state.counters["render_ms"] = render / frames;
    state.counters["scene_ms"] = sum.scene / frames;
    state.counters["particles_ms"] = sum.particles / frames;
    state.counters["ui_ms"] = sum.ui / frames;
    state.counters["post_ms"] = sum.post / frames;
    state.counters["allocs_per_render"] = static_cast<double>(allocations) / frames;
    state.counters["objects"] = static_cast<double>(w.objectCount());
}
// Shadows on and off at each resolution, then more buildings at 1280x720.
BENCHMARK(BM_RenderCityFrame)
    ->ArgNames({"shadows", "width", "height", "buildings"})
    ->Args({0, 640, 360, 0})
    ->Args({1, 640, 360, 0})
    ->Args({0, 1280, 720, 0})
    ->Args({1, 1280, 720, 0})
    ->Args({0, 1920, 1080, 0})
    ->Args({1, 1920, 1080, 0})
    ->Args({1, 1280, 720, 100})
    ->Args({1, 1280, 720, 400})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// What the sun's shadow map costs the scene pass at 1280x720, on a machine shared with other
// work: frames with the map off and on alternate, so a slow spell weighs on both sides alike.
void BM_RenderShadowCost(benchmark::State& state) {
    Scene& s = Shared(1280, 720);
    if (!s.render) {
        state.SkipWithError(("no GL context: " + s.error).c_str());
        return;
    }
    World& w = *s.world;
    std::vector<Light*> lights;
    w.FindAll(lights);
    double scene[2] = {0, 0};
    int64_t pairs = 0;
    for (auto _ : state) {
        for (int on = 0; on < 2; ++on) {
            for (Light* l : lights) l->shadows = on != 0;
            w.Frame(1.0f / 60);
            scene[on] += s.render->timings().scene;
        }
        ++pairs;
    }
    state.counters["scene_off_ms"] = scene[0] / pairs;
    state.counters["scene_on_ms"] = scene[1] / pairs;
    state.counters["on_over_off"] = scene[0] > 0 ? scene[1] / scene[0] : 0;
}
BENCHMARK(BM_RenderShadowCost)->Unit(benchmark::kMillisecond)->MinTime(4);

}  // namespace

BENCHMARK_MAIN();
