// Loading a large scene: 5,000 objects (1,250 roots with three children each), every object with
// two or three components, a third of the fields references or event calls. Measured whole (read,
// parse, build, resolve, place into a fresh world) and in parts (parse; build from a parsed doc;
// place).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/types.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"
#include "platform/scene/asset_database.h"
#include "platform/scene/scene_loader.h"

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

std::string StressScene() {
    std::string s = R"({ "name": "Stress", "objects": [)";
    for (int i = 0; i < kRoots; ++i) {
        const std::string id = "R" + std::to_string(i);
        const std::string next = "#R" + std::to_string((i + 1) % kRoots);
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
    StressContent() {
        Register();
        root = (std::filesystem::temp_directory_path() / "brakka-bench-scene").string();
        std::filesystem::create_directories(root + "/scenes");
        std::ofstream(root + "/build.json")
            << R"({ "scenes": [ { "name": "Stress", "path": "scenes/stress.json" } ],
                   "layers": ["Default", "TransparentFX", "Ignore Raycast", "Ground", "Water", "UI", "Player",
                              "Enemy", "Building", "Hittable", "Vehicle", "Prop"] })";
        const std::string text = StressScene();
        bytes = text.size();
        std::ofstream(root + "/scenes/stress.json", std::ios::binary) << text;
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

}  // namespace

BENCHMARK_MAIN();
