// Loads spread over frames: a build in slices gives what a build in one go gives (objects,
// references, located errors), and a real-time load keeps the lifecycle of a scene going in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/scene/scene_manager.h"
#include "scene_probes.h"

using ::testing::ElementsAre;

namespace {

class SceneSlices : public SceneTest {
  protected:
    SceneSlices() {
        Write("prefabs/pair.json",
              R"({ "id": "Pair", "components": [ { "type": "Probe", "Peer": "#Half:Probe" } ],
            "children": [ { "id": "Half", "components": [ { "type": "Probe", "Target": "#Pair" } ] } ] })");
        std::string objects;
        for (int i = 0; i < kCrowd; ++i) {
            const std::string next = "#P" + std::to_string((i + 1) % kCrowd);
            objects += (i ? ",\n" : "") + std::string(R"({ "id": "P)") + std::to_string(i) +
                       R"(", "components": [ { "type": "Probe", "Count": )" + std::to_string(i) +
                       R"(, "Peer": ")" + next + R"(:Probe", "OnFire": [ { "target": ")" + next +
                       R"(", "call": "Probe.Ping" } ] } ], "children": [ { "id": "C)" +
                       std::to_string(i) + R"(", "active": false } ] })";
        }
        objects += R"(, { "id": "Twin", "prefab": "prefabs/pair.json" })";
        Write("scenes/crowd.json", R"({ "name": "Crowd", "objects": [ )" + objects + " ] }");
        Write("scenes/broken.json", R"({ "name": "Broken", "objects": [
            { "id": "X1", "components": [ { "type": "Probe", "Peer": "#Nobody:Probe" } ] },
            { "id": "X2", "prefab": "prefabs/missing.json" },
            { "id": "X3", "components": [ { "type": "Probe", "Count": "many" } ] } ] })");
        Write("build.json", R"({ "scenes": [ { "name": "Crowd", "path": "scenes/crowd.json" },
            { "name": "Broken", "path": "scenes/broken.json" } ], "layers": ["Default"] })");
    }

    static constexpr int kCrowd = 40;

    // Builds `path` unplaced in slices of one work item; the slices it took.
    LoadResult BuildInSlices(AssetDatabase& assets, const std::string& path, int& slices) {
        std::vector<std::string> errors;
        auto doc = assets.ReadJson(path, errors);
        EXPECT_TRUE(doc) << (errors.empty() ? "" : errors.front());
        SceneLoadOptions unplaced;
        unplaced.place = false;
        SceneBuild build(world, assets, doc, path, nullptr, unplaced);
        slices = 1;
        for (SliceBudget b = SliceBudget::Units(1); !build.Step(b); b = SliceBudget::Units(1))
            ++slices;
        return build.Finish();
    }
};

TEST_F(SceneSlices, ABuildInSlicesIsTheBuildInOneGo) {
    AssetDatabase assets(content.path());
    int slices = 0;
    LoadResult sliced = BuildInSlices(assets, "scenes/crowd.json", slices);
    ASSERT_TRUE(sliced.ok) << sliced.errors.front();
    // Objects, then fields, then references, one at a time.
    EXPECT_GT(slices, 3 * kCrowd);
    ASSERT_EQ(sliced.roots.size(), static_cast<size_t>(kCrowd + 1));
    world.Place(sliced.roots);
    for (int i = 0; i < kCrowd; ++i) {
        Probe* p = ProbeAt("P" + std::to_string(i));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Count, i);
        EXPECT_EQ(p->Peer.get(), ProbeAt("P" + std::to_string((i + 1) % kCrowd)));
    }
    EXPECT_EQ(ProbeAt("Twin")->Peer.get(), ProbeAt("Twin/Half"));
    EXPECT_EQ(ProbeAt("Twin/Half")->Target.get(), Named("Twin"));
    ProbeAt("P3")->OnFire.Invoke();
    EXPECT_THAT(ProbeAt("P4")->calls, ElementsAre("Ping"));
    EXPECT_FALSE(Named("P0/C0")->activeSelf());

    // A broken scene reports the same located messages, in the same order, and leaves nothing.
    const size_t objects = world.objectCount();
    LoadResult whole = LoadSceneFile(world, assets, "scenes/broken.json");
    LoadResult broken = BuildInSlices(assets, "scenes/broken.json", slices);
    EXPECT_FALSE(broken.ok);
    EXPECT_EQ(broken.errors, whole.errors);
    EXPECT_EQ(broken.errors.size(), 3u);
    EXPECT_TRUE(broken.roots.empty());
    Step();
    EXPECT_EQ(world.objectCount(), objects);
}

TEST_F(SceneSlices, ARealTimeLoadComesInOverFramesWithTheLifecycleOfALoad) {
    SceneManager& sm = world.AddSystem<SceneManager>(content.path());
    sm.SetPacing(LoadPacing::RealTime);
    sm.sliceMilliseconds = 0;  // one work item a frame
    auto op = sm.LoadSceneAsync("Crowd", LoadSceneMode::Additive);
    std::vector<float> progress;
    int frames = 0;
    // The worker reads on its own time: under a loaded machine that may take many frames.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!op->isDone() && std::chrono::steady_clock::now() < giveUp) {
        Step();
        ++frames;
        progress.push_back(op->progress);
        if (!op->isDone()) {
            // Built first, then woken a share at a time; nothing starts before the load is done.
            if (op->progress < 0.9f) {
                EXPECT_EQ(sm.GetSceneByName("Crowd"), nullptr);  // still building
                EXPECT_TRUE(Journal().empty());
            }
            for (const std::string& line : Journal()) EXPECT_NE(line.rfind("Start", 0), 0u);
            EXPECT_LE(op->progress, 0.9f);
        }
    }
    ASSERT_TRUE(op->isDone());
    ASSERT_FALSE(op->failed) << op->error;
    EXPECT_GT(frames, 3 * kCrowd);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    // Every Awake of the scene, in scene order, before any OnEnable; Start on the next frame.
    const auto& j = Journal();
    ASSERT_EQ(j.size(), 2u * (kCrowd + 2));
    for (size_t i = 0; i < kCrowd + 2; ++i) EXPECT_EQ(j[i].rfind("Awake", 0), 0u) << j[i];
    EXPECT_EQ(j.front(), "Awake P0");
    EXPECT_EQ(j[kCrowd + 1], "Awake Half");
    EXPECT_EQ(j[kCrowd + 2], "Enable P0");
    EXPECT_EQ(j.back(), "Enable Half");
    Step();
    EXPECT_EQ(Journal().back(), "Start Half");
    EXPECT_EQ(ProbeAt("P7")->Peer.get(), ProbeAt("P8"));

    // A failing load is reported with its located messages, as in a load that runs frame by frame.
    const size_t objects = world.objectCount();
    auto broken = sm.LoadSceneAsync("Broken", LoadSceneMode::Additive);
    while (!broken->isDone() &&
           std::chrono::steady_clock::now() < giveUp + std::chrono::seconds(30))
        Step();
    ASSERT_TRUE(broken->isDone()) << broken->progress;
    ASSERT_TRUE(broken->failed);
    AssetDatabase assets(content.path());
    const LoadResult whole = LoadSceneFile(world, assets, "scenes/broken.json");
    ASSERT_EQ(whole.errors.size(), 3u);
    EXPECT_EQ(broken->error, whole.errors.front());
    for (const std::string& e : whole.errors) EXPECT_TRUE(log.Has(e)) << e;
    EXPECT_TRUE(
        log.Has("Scene 'Broken' couldn't be loaded: 3 error(s) in content/scenes/broken.json"));
    EXPECT_EQ(world.objectCount(), objects);
    EXPECT_EQ(sm.GetSceneByName("Broken"), nullptr);
}

}  // namespace
