// Loading scenes by name over frames: progress, activation, single and additive, survivors, broken
// or unlisted scenes, order of loads, and waiting for a load in a timed sequence.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/scene/scene_manager.h"
#include "platform/sequence/sequence.h"
#include "scene_probes.h"

using ::testing::ElementsAre;

namespace {

// Drives scene loads one frame at a time and checks what each leaves behind in the operation, the
// manager, the world, the log and the probes' Journal. The constructor writes a small build list
// and scene files into the fixture's content folder, and Manager() then adds a SceneManager that
// reads from that folder. The tests load A at once with LoadScene as a starting state, then ask
// for further loads with LoadSceneAsync, which move on only as Step runs frames. The Journal is
// shared by all probes, so a test that checks its exact contents clears it after setting up.
class SceneManagerTest : public SceneTest {
  protected:
    SceneManagerTest() {
        // The base constructor has already written a build.json with an empty scene list; this one
        // overwrites it.
        Write("build.json", R"({ "scenes": [
            { "name": "A", "path": "scenes/a.json" }, { "name": "B", "path": "scenes/b.json" },
            { "name": "C", "path": "scenes/c.json" }, { "name": "Broken", "path": "scenes/broken.json" } ],
            "layers": ["Default"] })");
        Write("scenes/a.json", R"({ "name": "A", "objects": [
            { "id": "Music", "components": [ { "type": "Probe" } ] },
            { "id": "A1", "components": [ { "type": "Probe" } ] },
            { "id": "A2", "components": [ { "type": "Probe" } ] } ] })");
        // B1 refers to an object listed after it, so the reference can be resolved only once B2
        // exists.
        Write("scenes/b.json", R"({ "name": "B", "objects": [
            { "id": "B1", "components": [ { "type": "Probe", "Target": "#B2" } ] }, { "id": "B2" } ] })");
        Write("scenes/c.json", R"({ "name": "C", "objects": [ { "id": "C1" } ] })");
        // X1 exists but carries no Probe, so the JSON is well formed and the load fails only when
        // Peer is resolved.
        Write("scenes/broken.json", R"({ "name": "Broken", "objects": [
            { "id": "X1" }, { "id": "X2", "components": [ { "type": "Probe", "Peer": "#X1" } ] } ] })");
    }

    SceneManager& Manager() { return world.AddSystem<SceneManager>(content.path()); }

    // Steps until the operation is done (at most `frames` frames); the frames it took.
    int StepUntilDone(const AsyncOperation& op, int frames = 10) {
        // An operation that is already done gives 0. Running out of frames gives the limit itself,
        // so callers check isDone() too.
        int n = 0;
        while (!op.isDone() && n < frames) {
            Step();
            ++n;
        }
        return n;
    }

    size_t LogIndex(const std::string& line) const {
        auto& l = log.lines();
        // Matches the whole text and gives the first hit; with no match the result is the number
        // of log lines.
        return static_cast<size_t>(
            std::find_if(l.begin(), l.end(), [&](auto& x) { return x.text == line; }) - l.begin());
    }
};

TEST_F(SceneManagerTest, SingleLoadClimbsToNineTenthsThenReplacesAllButTheSurvivors) {
    SceneManager& sm = Manager();
    ASSERT_NE(sm.LoadScene("A"), nullptr);
    Step();
    // Music is a root of A, so without this the Single load would destroy it along with A1 and A2.
    world.DontDestroyOnLoad(*Named("Music"));
    Journal().clear();

    auto op = sm.LoadSceneAsync("B", LoadSceneMode::Single);
    op->allowSceneActivation = false;
    // The first sample is taken before any frame, so four steps give five values.
    std::vector<float> progress{op->progress};
    for (int i = 0; i < 4; ++i) {
        Step();
        progress.push_back(op->progress);
        EXPECT_FALSE(op->isDone());
    }
    // Parsing brings 0.45 and building 0.9, where progress stays while activation is held back.
    // The floats are compared exactly.
    EXPECT_THAT(progress, ElementsAre(0.0f, 0.45f, 0.9f, 0.9f, 0.9f));
    // Built but held back: the old scene runs on and nothing of the new one has woken.
    EXPECT_NE(sm.GetSceneByName("A"), nullptr);
    EXPECT_EQ(sm.GetSceneByName("B"), nullptr);
    EXPECT_EQ(sm.sceneCount(), 1);
    EXPECT_TRUE(Journal().empty());

    op->allowSceneActivation = true;
    Step();
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_TRUE(log.Has("Loaded scene 'B' (single)"));
    // Every root of A went (not only the first), the DontDestroyOnLoad object stayed.
    EXPECT_EQ(Named("A1"), nullptr);
    EXPECT_EQ(Named("A2"), nullptr);
    EXPECT_NE(Named("Music"), nullptr);
    // The old scene is torn down before the new one wakes. B2 has no probe and so leaves no entry,
    // and Start comes only on the next frame.
    EXPECT_THAT(Journal(), ElementsAre("Destroy A1", "Destroy A2", "Awake B1", "Enable B1"));
    EXPECT_EQ(sm.GetActiveScene(), op->scene);
    EXPECT_EQ(sm.GetActiveScene()->name, "B");
    EXPECT_EQ(sm.GetSceneByName("A"), nullptr);
    EXPECT_EQ(sm.sceneCount(), 1);
    EXPECT_EQ(ProbeAt("B1")->Target.get(), Named("B2"));

    Step();
    EXPECT_EQ(Journal().back(), "Start B1");
}

TEST_F(SceneManagerTest, AdditiveLoadKeepsTheOtherScenesAndTheActiveOne) {
    SceneManager& sm = Manager();
    Scene* a = sm.LoadScene("A");
    ASSERT_NE(a, nullptr);
    auto op = sm.LoadSceneAsync("C", LoadSceneMode::Additive);
    EXPECT_EQ(StepUntilDone(*op), 2);  // parsed on one frame, built and put in on the next
    EXPECT_FALSE(op->failed);
    EXPECT_TRUE(log.Has("Loaded scene 'C' (additive)"));
    EXPECT_EQ(sm.sceneCount(), 2);
    EXPECT_EQ(sm.GetActiveScene(), a);
    EXPECT_NE(Named("A1"), nullptr);
    EXPECT_NE(Named("C1"), nullptr);
    EXPECT_EQ(Named("C1")->scene(), sm.GetSceneByName("C"));
}

TEST_F(SceneManagerTest, ReloadingTheActiveSceneBuildsItAfresh) {
    SceneManager& sm = Manager();
    ASSERT_NE(sm.LoadScene("A"), nullptr);
    // A Ref reads as null once its target is destroyed, which tells the old probe from the new one
    // at the same path.
    Ref<Probe> old(ProbeAt("A1"));
    auto op = sm.LoadSceneAsync("A", LoadSceneMode::Single);
    StepUntilDone(*op);
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed);
    EXPECT_EQ(old.get(), nullptr);
    EXPECT_NE(ProbeAt("A1"), nullptr);
    EXPECT_EQ(sm.sceneCount(), 1);
}

TEST_F(SceneManagerTest, UnlistedOrBrokenScenesFailAndLoadNothing) {
    SceneManager& sm = Manager();
    ASSERT_NE(sm.LoadScene("A"), nullptr);
    // Counted with A loaded, to compare against after the failed loads.
    const size_t objects = world.objectCount();
    const size_t scenes = world.scenes().size();

    // An unlisted scene fails within the call, so no frame is stepped before the checks.
    auto unknown = sm.LoadSceneAsync("Nowhere");
    EXPECT_TRUE(unknown->isDone());
    EXPECT_TRUE(unknown->failed);
    EXPECT_TRUE(
        log.Has("Scene 'Nowhere' couldn't be loaded because it is not in the build list "
                "(content/build.json)"));
    // The build list has four entries, so index 7 lies past its end.
    auto byIndex = sm.LoadSceneAsync(7);
    EXPECT_TRUE(byIndex->failed);
    EXPECT_TRUE(
        log.Has("Scene with build index 7 couldn't be loaded because it is not in the build list "
                "(content/build.json)"));
    EXPECT_EQ(sm.LoadScene("Nowhere"), nullptr);

    auto broken = sm.LoadSceneAsync("Broken");
    StepUntilDone(*broken);
    ASSERT_TRUE(broken->isDone());
    EXPECT_TRUE(broken->failed);
    // The location counts from zero: objects/1 is X2 and components/0 is its Probe.
    const std::string located =
        "content/scenes/broken.json: /objects/1/components/0/Peer: '#X1': the object has no Probe";
    EXPECT_EQ(broken->error, located);
    EXPECT_TRUE(log.Has(located));
    EXPECT_EQ(broken->scene, nullptr);

    // Runs further frames so that anything the failed load left queued would have time to show up
    // in the counts.
    Step(3);
    EXPECT_EQ(world.objectCount(), objects);
    EXPECT_EQ(world.scenes().size(), scenes);
    EXPECT_EQ(sm.GetSceneByName("Broken"), nullptr);
    EXPECT_EQ(sm.GetActiveScene()->name, "A");
    EXPECT_EQ(sm.pendingLoads(), 0u);
}

TEST_F(SceneManagerTest, LoadsAskedForInOneFrameCompleteInOrder) {
    SceneManager& sm = Manager();
    ASSERT_NE(sm.LoadScene("A"), nullptr);
    auto b = sm.LoadSceneAsync("B", LoadSceneMode::Additive);
    auto c = sm.LoadSceneAsync("C", LoadSceneMode::Additive);
    StepUntilDone(*b);
    EXPECT_TRUE(b->isDone());
    // Both were asked for before any frame ran, yet C is still unfinished when B is done: loads
    // complete one after another.
    EXPECT_FALSE(c->isDone());
    StepUntilDone(*c);
    EXPECT_TRUE(c->isDone());
    EXPECT_LT(LogIndex("Loaded scene 'B' (additive)"), LogIndex("Loaded scene 'C' (additive)"));
    EXPECT_EQ(sm.sceneCount(), 3);
}

// Asks for a load from a timed sequence and waits for it, as a loading screen does.
struct LoadingScreen : Component {
    std::vector<std::string> steps;
    TimedSequence Run() {
        auto op = SceneManager::Current()->LoadSceneAsync("B", LoadSceneMode::Single);
        steps.push_back("asked");
        // Suspends here until the operation is done; the lines below then see the world with B
        // already active.
        co_await Until(op);
        SceneManager* sm = SceneManager::Current();
        steps.push_back("in: " + sm->GetActiveScene()->name + " of " +
                        std::to_string(sm->sceneCount()));
    }
};

TEST_F(SceneManagerTest, ATimedSequenceWaitsForTheLoad) {
    SceneManager& sm = Manager();
    ASSERT_NE(sm.LoadScene("A"), nullptr);
    ASSERT_EQ(SceneManager::Current(), &sm);
    SceneObject& screen = world.CreateObject("LoadingScreen");
    // The sequence runs on this object's component, so the object has to outlive the Single load
    // for the wait to end.
    world.DontDestroyOnLoad(screen);
    LoadingScreen* ls = screen.AddComponent<LoadingScreen>();
    ls->StartSequence(ls->Run());
    // Run() has gone as far as its first wait inside StartSequence, before any frame is stepped.
    EXPECT_THAT(ls->steps, ElementsAre("asked"));
    Step(2);
    EXPECT_THAT(ls->steps,
                ElementsAre("asked"));  // the scene went in at the end of the second frame
    // The load finished too late in the second frame for the sequence to notice, so it resumes in
    // the third. The count of 1 shows that A is gone by then.
    Step();
    EXPECT_THAT(ls->steps, ElementsAre("asked", "in: B of 1"));
}

}  // namespace
