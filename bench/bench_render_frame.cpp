// Drawing a frame of the city: the shipped gameplay scene and city during level 0 (the bot
// playing), rendered through the GL back end at 1280x720 on an offscreen surface, with a dust
// cloud of 500 particles in view. Prints ms per frame split into scene, particles, UI and
// post-processing (the GPU is finished between passes, so the parts add up; on a software
// rasteriser the figures are informational), and the allocations of the render phase in steady
// state.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "allocation_counter.h"
#include "app/game_app.h"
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

namespace {

struct Scene {
    std::unique_ptr<World> world;
    RenderSystem* render = nullptr;
    std::string error;
};

Scene& Shared() {
    static Scene s = [] {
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
        c.render = AddOffscreenRenderer(w, 1280, 720, c.error);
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
    return s;
}

void BM_RenderCityFrame(benchmark::State& state) {
    Scene& s = Shared();
    if (!s.render) {
        state.SkipWithError(("no GL context: " + s.error).c_str());
        return;
    }
    World& w = *s.world;
    // Arg 1: the sun's shadow map as shipped; arg 0: the same frame without it.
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
}
BENCHMARK(BM_RenderCityFrame)
    ->ArgName("shadows")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
