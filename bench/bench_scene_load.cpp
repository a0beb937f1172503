// Loading a large scene: 5,000 objects (1,250 roots with three children each), every object with
// two or three components, a third of the fields references or event calls. Measured whole (read,
// parse, build, resolve, place into a fresh world) and in parts (parse; build from a parsed doc;
// place).
//
// Then loads as a player meets them, frame by frame at 60 frames a second (each frame sleeps out
// the rest of its 16.7 ms, as a display's refresh would hold it): the gameplay scene asked for
// from the main menu, with the city it loads after itself, and a 20,000-object scene loaded
// additively. What counts there is the longest frame while the load runs, the hitch a player
// would see; the mean, p95 and the frames the load took come with it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/game_app.h"
#include "frame_stats.h"
#include "game/persistence/pref_keys.h"
#include "game/types.h"
#include "game/ui/fading.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"
#include "platform/scene/asset_database.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene_manager.h"

namespace {

struct BenchBody : Component {
    float Mass = 1;
    vec3 Velocity{0};
    int Team = 0;
    std::string Label;
    void Push(float) {}
    void Awake() override {}
    void OnEnable() override {}
};

struct BenchLink : Component {
    Ref<SceneObject> Target;
    Ref<BenchBody> Body;
    Ref<Transform> Anchor;
    SceneEvent OnHit;
};

struct BenchFlag : Component {
    bool On = false;
    int Count = 0;
};

void Register() {
    RegisterAllTypes();
    Registry& r = Registry::Global();
    r.Component<BenchBody>("BenchBody")
        .Field("Mass", &BenchBody::Mass)
        .Field("Velocity", &BenchBody::Velocity)
        .Field("Team", &BenchBody::Team)
        .Field("Label", &BenchBody::Label)
        .Operation("Push", &BenchBody::Push);
    r.Component<BenchLink>("BenchLink")
        .Field("Target", &BenchLink::Target)
        .Field("Body", &BenchLink::Body)
        .Field("Anchor", &BenchLink::Anchor)
        .Field("OnHit", &BenchLink::OnHit);
    r.Component<BenchFlag>("BenchFlag")
        .Field("On", &BenchFlag::On)
        .Field("Count", &BenchFlag::Count);
}

constexpr int kRoots = 1250;
constexpr int kChildren = 3;
constexpr int kLargeRoots = 5000;  // 20,000 objects

std::string StressScene(int roots = kRoots) {
    std::string s = R"({ "name": "Stress", "objects": [)";
    for (int i = 0; i < roots; ++i) {
        const std::string id = "R" + std::to_string(i);
        const std::string next = "#R" + std::to_string((i + 1) % roots);
        s += i ? ",\n" : "\n";
        s += R"({ "id": ")" + id + R"(", "tag": "Enemy", "layer": "Building", "position": [)" +
             std::to_string(i % 50) + ", 0, " + std::to_string(i / 50) + R"(], "rotation": [0, )" +
             std::to_string(i % 360) + R"(, 0],
  "components": [
    { "type": "BenchBody", "Mass": 2.5, "Velocity": [0, 1, 0], "Team": 1, "Label": "root" },
    { "type": "BenchLink", "Target": ")" +
             next + R"(", "Body": ")" + next + R"(:BenchBody", "Anchor": "#)" + id +
             R"(/C1",
      "OnHit": [ { "target": ")" +
             next + R"(", "call": "BenchBody.Push", "arg": 3.5 },
                 { "target": "#)" +
             id + R"(/C2", "call": "SetActive", "arg": false } ] } ],
  "children": [)";
        for (int c = 0; c < kChildren; ++c) {
            s += c ? ", " : "";
            s += R"({ "id": ")" + id + "_" + std::to_string(c) + R"(", "name": "C)" +
                 std::to_string(c) + R"(", "position": [0, 1, 0], "active": )" +
                 (c == 2 ? "false" : "true") + R"(,
      "components": [ { "type": "BenchBody", "Mass": 1, "Team": 2 }, { "type": "BenchFlag", "On": true, "Count": )" +
                 std::to_string(c) + R"( } ] })";
        }
        s += "] }";
    }
    s += "\n] }\n";
    return s;
}

// A content folder holding the stress scene, made once for the whole run.
struct StressContent {
    std::string root;
    size_t bytes = 0;
    size_t largeBytes = 0;
    StressContent() {
        Register();
        root = (std::filesystem::temp_directory_path() / "brakka-bench-scene").string();
        std::filesystem::create_directories(root + "/scenes");
        std::ofstream(root + "/build.json")
            << R"({ "scenes": [ { "name": "Stress", "path": "scenes/stress.json" },
                               { "name": "Stress20k", "path": "scenes/stress20k.json" } ],
                   "layers": ["Default", "TransparentFX", "Ignore Raycast", "Ground", "Water", "UI", "Player",
                              "Enemy", "Building", "Hittable", "Vehicle", "Prop"] })";
        const std::string text = StressScene();
        bytes = text.size();
        std::ofstream(root + "/scenes/stress.json", std::ios::binary) << text;
        const std::string large = StressScene(kLargeRoots);
        largeBytes = large.size();
        std::ofstream(root + "/scenes/stress20k.json", std::ios::binary) << large;
    }
    ~StressContent() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

StressContent& Content() {
    static StressContent c;
    return c;
}

void Counters(benchmark::State& state) {
    state.counters["objects"] = kRoots * (1 + kChildren);
    state.counters["KB"] = static_cast<double>(Content().bytes) / 1024.0;
}

// Read, parse, build, resolve and place (every Awake and OnEnable) into a fresh world.
void BM_LoadStressScene(benchmark::State& state) {
    AssetDatabase assets(Content().root);
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        state.ResumeTiming();
        LoadResult r = LoadSceneFile(*world, assets, "scenes/stress.json");
        if (!r.ok) {
            state.SkipWithError(r.errors.front().c_str());
            break;
        }
        benchmark::DoNotOptimize(r.roots.data());
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    Counters(state);
}
BENCHMARK(BM_LoadStressScene)->Unit(benchmark::kMillisecond)->Iterations(20);

// The read and the JSON parse alone.
void BM_ParseStressScene(benchmark::State& state) {
    AssetDatabase assets(Content().root);
    for (auto _ : state) {
        std::vector<std::string> errors;
        auto doc = assets.ReadJson("scenes/stress.json", errors);
        benchmark::DoNotOptimize(doc.get());
    }
    Counters(state);
}
BENCHMARK(BM_ParseStressScene)->Unit(benchmark::kMillisecond)->Iterations(20);

// Objects, fields and references from a parsed document, without placing them.
void BM_BuildStressScene(benchmark::State& state) {
    AssetDatabase assets(Content().root);
    std::vector<std::string> errors;
    auto doc = assets.ReadJson("scenes/stress.json", errors);
    SceneLoadOptions unplaced;
    unplaced.place = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        state.ResumeTiming();
        LoadResult r = LoadSceneJson(*world, assets, *doc, "scenes/stress.json", nullptr, unplaced);
        benchmark::DoNotOptimize(r.roots.data());
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    Counters(state);
}
BENCHMARK(BM_BuildStressScene)->Unit(benchmark::kMillisecond)->Iterations(20);

// Place alone: every Awake, then every OnEnable, of a built scene.
void BM_PlaceStressScene(benchmark::State& state) {
    AssetDatabase assets(Content().root);
    std::vector<std::string> errors;
    auto doc = assets.ReadJson("scenes/stress.json", errors);
    SceneLoadOptions unplaced;
    unplaced.place = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        LoadResult r = LoadSceneJson(*world, assets, *doc, "scenes/stress.json", nullptr, unplaced);
        state.ResumeTiming();
        world->Place(r.roots);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    Counters(state);
}
BENCHMARK(BM_PlaceStressScene)->Unit(benchmark::kMillisecond)->Iterations(20);

constexpr float kStep = 1.0f / 60;

// Runs paced frames until `done` says so and a second beyond (at most `limit` frames), recording
// each frame's time.
// The second after the load is counted too: the scene's first frames (its Start) belong to it.
template <class Done>
int PacedFramesUntil(World& w, FrameStats& stats, int limit, Done&& done) {
    int frames = 0, loaded = -1;
    while (frames < limit && (loaded < 0 || frames < loaded + 60)) {
        if (loaded < 0 && done()) loaded = frames;
        const auto start = std::chrono::steady_clock::now();
        w.Frame(kStep);
        stats.Add(w.profile().total);
        ++frames;
        std::this_thread::sleep_until(start + std::chrono::microseconds(16'667));
    }
    return loaded < 0 ? frames : loaded;  // the frames the load itself took
}

// From the main menu to level 0 under way: the gameplay scene replaces the menu, then its
// environment loader brings in the city; the load is over when the city is in. The frames it
// took are returned; each frame's time goes into `stats`.
int LoadGameplayFromTheMenu(const std::string& dataDir, FrameStats& stats) {
    auto world = std::make_unique<World>();
    World& w = *world;
    w.application().persistentDataPath = dataDir;
    GameSystems g;
    g.contentDir = DefaultContentDir();
    g.realTimeLoads = true;  // as in a window
    AddGameSystems(w, std::move(g));
    SetPref(PrefKeys::kActivity, 0);
    SceneManager::Current()->LoadScene("MainMenu", LoadSceneMode::Single);
    for (int i = 0; i < 30; ++i) w.Frame(kStep);
    SceneManager::Current()->LoadSceneAsync("Gameplay", LoadSceneMode::Single);
    return PacedFramesUntil(w, stats, 600, [] {
        EnvironmentSceneLoadManager* env = EnvironmentSceneLoadManager::Instance();
        return env && env->operation && env->operation->isDone();
    });
}

void BM_LoadGameplayAndCityFrames(benchmark::State& state) {
    Log::SetLevel(LogLevel::Warn);
    RegisterAllTypes();
    // One data folder for every run. The first start of the game on a device bakes the city's
    // navigation mesh into it, a long frame once per install; that start is measured apart, and
    // the runs after it load as every later start does.
    char tmpl[] = "/tmp/brakka-bench-XXXXXX";
    const std::string dataDir = mkdtemp(tmpl);
    FrameStats first(4096);
    LoadGameplayFromTheMenu(dataDir, first);
    FrameStats all(4096);
    int64_t loadFrames = 0, runs = 0;
    for (auto _ : state) {
        loadFrames += LoadGameplayFromTheMenu(dataDir, all);
        ++runs;
    }
    all.Report(state);
    state.counters["first_start_worst_ms"] = first.Worst();
    state.counters["load_frames"] = static_cast<double>(loadFrames) / static_cast<double>(runs);
}
BENCHMARK(BM_LoadGameplayAndCityFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

// 20,000 objects loaded additively into a world with nothing else to do.
void BM_Load20kObjectsFrames(benchmark::State& state) {
    Log::SetLevel(LogLevel::Warn);
    FrameStats all(4096);
    int64_t loadFrames = 0, runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        World& w = *world;
        auto& scenes = w.AddSystem<SceneManager>(w, Content().root);
        scenes.SetPacing(LoadPacing::RealTime);
        w.Frame(kStep);
        state.ResumeTiming();
        auto op = scenes.LoadSceneAsync("Stress20k", LoadSceneMode::Additive);
        loadFrames += PacedFramesUntil(w, all, 1200, [&] { return op->isDone(); });
        if (op->failed) state.SkipWithError(op->error.c_str());
        ++runs;
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    all.Report(state);
    state.counters["load_frames"] = static_cast<double>(loadFrames) / static_cast<double>(runs);
    state.counters["objects"] = kLargeRoots * (1 + kChildren);
    state.counters["KB"] = static_cast<double>(Content().largeBytes) / 1024.0;
}
BENCHMARK(BM_Load20kObjectsFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
