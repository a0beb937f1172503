// Creation, activation and destruction of scene objects and the order of their callbacks,
// including changes made from inside the callbacks themselves.
#include "core/probe.h"

namespace {

// Drives Probe components through a ProbeWorld and compares the lines their callbacks write to the
// shared Journal. MakeProbe returns an object that is already awake unless its parent is inactive;
// MakeUnplaced returns one that stays silent until world.Place, so flags and hooks can be set
// first. The hooks, such as update or awake, let a test change the world from inside a callback.
// Step runs frames, in which Start, the updates and the postponed destroys take place.
class Lifecycle : public ProbeWorld {};

TEST_F(Lifecycle, LoadWakesEverythingBeforeEnablingAndStartsInCreationOrder) {
    Probe& a = MakeUnplaced("A");
    MakeUnplaced("B", &a.gameObject());
    Probe& sleeper = MakeUnplaced("Sleeper");
    sleeper.gameObject().SetActive(false);
    Probe& c = MakeUnplaced("C");
    // Only the roots are listed; B comes along as a child of A.
    world.Place({&a.gameObject(), &sleeper.gameObject(), &c.gameObject()});
    // Each Awake comes before the first OnEnable, so an OnEnable can count on the other objects of
    // the load being awake. Sleeper is inactive and gets neither.
    EXPECT_THAT(Journal::lines(), ElementsAre("A.Awake", "B.Awake", "C.Awake", "A.OnEnable",
                                              "B.OnEnable", "C.OnEnable"));

    Journal::Clear();
    Step(2);
    // Two frames pass but Start runs once for each probe, while Update below runs in both frames.
    EXPECT_THAT(Journal::Lifecycle(), ElementsAre("A.Start", "B.Start", "C.Start"));
    EXPECT_THAT(Journal::Of("Update"), ElementsAre("A.Update", "B.Update", "C.Update", "A.Update",
                                                   "B.Update", "C.Update"));

    // Loaded inactive: created at its first activation, and started before its first Update.
    Journal::Clear();
    // Awake and OnEnable run inside this call; Start waits for the next Step.
    sleeper.gameObject().SetActive(true);
    EXPECT_THAT(Journal::lines(), ElementsAre("Sleeper.Awake", "Sleeper.OnEnable"));
    Step();
    EXPECT_TRUE(Journal::Before("Sleeper.Start", "Sleeper.Update"));

    // Deactivating and activating again runs OnDisable/OnEnable, never Awake or Start again.
    Journal::Clear();
    a.gameObject().SetActive(false);
    a.gameObject().SetActive(true);
    Step();
    // B is never touched directly and follows its parent A both ways.
    EXPECT_THAT(Journal::Lifecycle(),
                ElementsAre("A.OnDisable", "B.OnDisable", "A.OnEnable", "B.OnEnable"));
}

TEST_F(Lifecycle, ComponentAddedAfterTheStartIsCreatedAndStartedThen) {
    Probe& a = MakeProbe("A");
    Step(3);
    Journal::Clear();
    // Declared outside the hook, which holds it by reference and runs again in the second Step.
    Probe* late = nullptr;
    a.update = [&](Probe& self) {
        if (!late) late = self.gameObject().AddComponent<Probe>();
        late->label = "Late";
    };
    Step();
    // Awake and OnEnable come at once (before the label is set), Start the next frame.
    EXPECT_THAT(Journal::Lifecycle(), ElementsAre("A.Awake", "A.OnEnable"));
    Journal::Clear();
    Step();
    // Late.Start comes even before A.Update, so pending starts run ahead of the whole update pass.
    // The added component then takes its turn after A.
    EXPECT_THAT(
        Journal::Without("FixedUpdate"),
        ElementsAre("Late.Start", "A.Update", "Late.Update", "A.LateUpdate", "Late.LateUpdate"));
}

TEST_F(Lifecycle, DisabledComponentStartsWhenFirstEnabled) {
    Probe& a = MakeUnplaced("A");
    // Switched off before placing, so the load runs Awake alone and both OnEnable and Start are
    // held back.
    a.SetEnabled(false);
    world.Place({&a.gameObject()});
    Step(2);
    EXPECT_THAT(Journal::lines(), ElementsAre("A.Awake"));
    a.SetEnabled(true);
    Step();
    EXPECT_THAT(Journal::Lifecycle(), ElementsAre("A.Awake", "A.OnEnable", "A.Start"));
    // Start and the first Update fall in the same frame, the single Step after enabling.
    EXPECT_EQ(Journal::Count("A.Update"), 1);
}

TEST_F(Lifecycle, DeactivationDisablesParentsBeforeChildrenAndSkipsWhatIsAlreadyOff) {
    Probe& root = MakeProbe("Root");
    Probe& child = MakeProbe("Child", &root.gameObject());
    MakeProbe("Grandchild", &child.gameObject());
    Probe& off = MakeProbe("Off", &root.gameObject());
    MakeProbe("UnderOff", &off.gameObject());
    Probe& disabled = MakeProbe("Disabled", &root.gameObject());
    // These two are switched off beforehand, so their own OnDisable lines are cleared away and
    // must not come a second time with Root's.
    off.gameObject().SetActive(false);
    disabled.SetEnabled(false);
    Step();
    Journal::Clear();

    root.gameObject().SetActive(false);
    EXPECT_THAT(Journal::lines(),
                ElementsAre("Root.OnDisable", "Child.OnDisable", "Grandchild.OnDisable"));
    EXPECT_FALSE(child.gameObject().activeInHierarchy());
    // Only the state in the hierarchy changed. The child's own flag is still on, which is why
    // activating Root brings it back.
    EXPECT_TRUE(child.gameObject().activeSelf());
    Step();
    EXPECT_TRUE(Journal::Of("Update").empty());

    Journal::Clear();
    root.gameObject().SetActive(true);
    // Off keeps its own flag off, so it and UnderOff stay silent; Disabled stays silent because
    // its component is disabled.
    EXPECT_THAT(Journal::lines(),
                ElementsAre("Root.OnEnable", "Child.OnEnable", "Grandchild.OnEnable"));
    EXPECT_FALSE(off.gameObject().activeInHierarchy());
}

TEST_F(Lifecycle, DestroyDisablesThenDestroysAndOnlyWhatWasCreated) {
    Probe& root = MakeProbe("Root");
    MakeProbe("Child", &root.gameObject());
    Probe& sleeping = MakeUnplaced("Sleeping", &root.gameObject());
    sleeping.gameObject().SetActive(false);
    // Placed while inactive, so it never gets Awake and is owed no OnDestroy.
    world.Place({&sleeping.gameObject()});
    Probe& resting = MakeProbe("Resting", &root.gameObject());
    resting.gameObject().SetActive(false);  // created, then deactivated
    Step();
    Journal::Clear();

    world.DestroyNow(root.gameObject());
    // Every object's OnDisable comes before its OnDestroy; the never-created one gets nothing.
    EXPECT_THAT(Journal::lines(), ::testing::UnorderedElementsAre(
                                      "Root.OnDisable", "Child.OnDisable", "Root.OnDestroy",
                                      "Child.OnDestroy", "Resting.OnDestroy"));
    EXPECT_TRUE(Journal::Before("Root.OnDisable", "Root.OnDestroy"));
    EXPECT_TRUE(Journal::Before("Child.OnDisable", "Child.OnDestroy"));
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(Lifecycle, DestroyWaitsForTheEndOfTheFrameOrItsDelay) {
    Probe& a = MakeProbe("A");
    Probe& b = MakeProbe("B");
    Probe& later = MakeProbe("Later");
    Probe& now = MakeProbe("Now");
    // The targets are destroyed during the test, so they are watched through Refs.
    Ref<Probe> ra(&a), rLater(&later), rNow(&now);
    Ref<SceneObject> raObject(&a.gameObject());
    // Fetched while the component still exists, because its reference is invalid after DestroyNow.
    SceneObject& nowObject = now.gameObject();
    bool seenDuringFrame = false;
    // A asks for its own destruction in Update, and B looks in LateUpdate of the same frame, when
    // A must still be alive and active.
    a.update = [&](Probe& self) { world.Destroy(self.gameObject()); };
    b.lateUpdate = [&](Probe&) {
        seenDuringFrame = ra && raObject && ra->gameObject().activeInHierarchy();
    };
    world.Destroy(later.gameObject(), 0.5f);
    // Takes away the component at once, without waiting for a frame, and leaves its object in
    // place.
    world.DestroyNow(now);
    EXPECT_FALSE(rNow);
    EXPECT_EQ(nowObject.GetComponent<Probe>(), nullptr);

    Step();
    EXPECT_TRUE(seenDuringFrame);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(raObject);
    EXPECT_TRUE(rLater);
    // The earlier Step plus 0.45 seconds has to stay under the 0.5 delay; the next 0.1 goes past
    // it.
    StepSeconds(0.45f);
    EXPECT_TRUE(rLater);
    StepSeconds(0.1f);
    EXPECT_FALSE(rLater);
    EXPECT_EQ(Journal::Count("Later.OnDestroy"), 1);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
    Probe& a = MakeProbe("A");
    // Taken first, since the reference to the component is no longer valid after the Step.
    SceneObject& o = a.gameObject();
    LateOnly* other = o.AddComponent<LateOnly>();
    world.Destroy(a);
    Step();
    // The component still lives through the frame in which its destruction was requested, so it
    // even gets its Start.
    EXPECT_THAT(Journal::Lifecycle(),
                ElementsAre("A.Awake", "A.OnEnable", "A.Start", "A.OnDisable", "A.OnDestroy"));
    EXPECT_EQ(o.GetComponent<Probe>(), nullptr);
    EXPECT_EQ(o.GetComponent<LateOnly>(), other);
    Step();
    // One LateUpdate for each of the two Steps, so the destroyed neighbour cost it no frame.
    EXPECT_EQ(other->lateUpdates, 2);
}

// Changes made from inside callbacks while the world walks its lists. Every case runs under
// ASan, so a walk that touches freed memory fails here even when the journal looks right.
TEST_F(Lifecycle, UpdateThatDestroysItselfOrTheNextOneKeepsTheWalkGoing) {
    Probe& self = MakeProbe("Self");
    Probe& victim = MakeProbe("Victim");
    Probe& killer = MakeProbe("Killer");
    Probe& next = MakeProbe("Next");
    Probe& last = MakeProbe("Last");
    // Tells Killer in the second frame that Next is already gone; a plain reference would be
    // dangling by then.
    Ref<SceneObject> rNext(&next.gameObject());
    // Gets the starts over with before the hooks are set.
    Step();
    self.update = [&](Probe& p) { world.DestroyNow(p.gameObject()); };
    killer.update = [&](Probe&) {
        if (rNext) world.DestroyNow(*rNext);
    };
    victim.update = [&](Probe& p) { world.Destroy(p.gameObject()); };
    (void)last;
    Journal::Clear();
    Step(2);
    // In the first frame Self goes during its own Update, Victim runs and goes at the end of the
    // frame, and Killer removes Next before its turn. Last must still be reached, and the second
    // frame has only Killer and Last.
    EXPECT_THAT(Journal::Of("Update"), ElementsAre("Self.Update", "Victim.Update", "Killer.Update",
                                                   "Last.Update", "Killer.Update", "Last.Update"));
    EXPECT_EQ(world.objectCount(), 2u);
}

TEST_F(Lifecycle, ObjectsCreatedInUpdateWaitForTheNextFrame) {
    Probe& maker = MakeProbe("Maker");
    std::vector<Ref<Probe>> made;
    maker.update = [&](Probe&) {
        if (!made.empty()) return;
        // A hundred objects join while the world is inside its update pass, but none may be
        // updated in that pass.
        for (int i = 0; i < 100; ++i) made.emplace_back(&MakeProbe("Made" + std::to_string(i)));
    };
    Step();
    EXPECT_EQ(Journal::Count("Made0.Awake"), 1);
    EXPECT_EQ(Journal::Count("Made0.Update"), 0);
    Journal::Clear();
    Step();
    EXPECT_EQ(Journal::Of("Start").size(), 100u);
    // The hundred new probes plus Maker itself.
    EXPECT_EQ(Journal::Of("Update").size(), 101u);
    EXPECT_EQ(world.objectCount(), 101u);
}

TEST_F(Lifecycle, OnEnableThatDeactivatesItsParentStopsTheLoadThere) {
    Probe& root = MakeUnplaced("Root");
    Probe& child = MakeUnplaced("Child", &root.gameObject());
    MakeUnplaced("Grandchild", &child.gameObject());
    Probe& sibling = MakeUnplaced("Sibling");
    // Runs in the middle of the enabling pass and switches off Root, the parent of the very object
    // being enabled.
    child.enable = [&](Probe& p) { p.transform().parent()->gameObject().SetActive(false); };
    world.Place({&root.gameObject(), &sibling.gameObject()});
    // Root and Child were already enabled, so both get OnDisable. Grandchild's turn had not come,
    // so it gets neither call, and the pass goes on to Sibling.
    EXPECT_THAT(Journal::lines(),
                ElementsAre("Root.Awake", "Child.Awake", "Grandchild.Awake", "Sibling.Awake",
                            "Root.OnEnable", "Child.OnEnable", "Root.OnDisable", "Child.OnDisable",
                            "Sibling.OnEnable"));
    Step();
    EXPECT_THAT(Journal::Of("Update"), ElementsAre("Sibling.Update"));
}

TEST_F(Lifecycle, DestroyNowFromAwakeOrOnDisableNeverTouchesFreedObjects) {
    // Awake of the first object destroys the next one before it was created.
    Probe& first = MakeUnplaced("First");
    Probe& second = MakeUnplaced("Second");
    // Second is also in the list given to Place, so the load must skip an entry that disappears
    // before its turn. It leaves no line in the journal.
    first.awake = [&](Probe&) { world.DestroyNow(second.gameObject()); };
    world.Place({&first.gameObject(), &second.gameObject()});
    EXPECT_THAT(Journal::lines(), ElementsAre("First.Awake", "First.OnEnable"));

    // OnDisable of a parent destroys its child while the deactivation walks the tree.
    Probe& parent = MakeProbe("Parent");
    Probe& child = MakeProbe("Child", &parent.gameObject());
    MakeProbe("Grandchild", &child.gameObject());
    // Removes the object that the deactivation would visit next, together with its child.
    parent.disable = [&](Probe&) { world.DestroyNow(child.gameObject()); };
    Journal::Clear();
    parent.gameObject().SetActive(false);
    // Child and Grandchild are still disabled before they are destroyed, and each of them exactly
    // once even though the walk and the destroy overlap.
    EXPECT_THAT(Journal::lines(), ::testing::UnorderedElementsAre(
                                      "Parent.OnDisable", "Child.OnDisable", "Grandchild.OnDisable",
                                      "Grandchild.OnDestroy", "Child.OnDestroy"));
    EXPECT_TRUE(Journal::Before("Child.OnDisable", "Child.OnDestroy"));
    EXPECT_TRUE(Journal::Before("Grandchild.OnDisable", "Grandchild.OnDestroy"));
    EXPECT_EQ(parent.transform().childCount(), 0u);
}

TEST_F(Lifecycle, ComponentThatDestroysItselfInAwakeLeavesItsNeighboursWhole) {
    SceneObject& o = world.CreateUnplaced("Pair", nullptr);
    // Quitter is added before Stayer on the same object, so removing it shifts what comes after it
    // during the wake-up. Labels tell the two apart.
    Probe* quitter = o.AddComponent<Probe>();
    quitter->label = "Quitter";
    o.AddComponent<Probe>()->label = "Stayer";
    quitter->awake = [&](Probe& p) { world.DestroyNow(p); };
    world.Place({&o});
    Step();
    // Quitter was awake but never enabled, so it gets OnDestroy without OnDisable. Stayer must not
    // be skipped.
    EXPECT_THAT(Journal::Lifecycle(),
                ElementsAre("Quitter.Awake", "Quitter.OnDestroy", "Stayer.Awake", "Stayer.OnEnable",
                            "Stayer.Start"));
}

TEST_F(Lifecycle, ShutdownAndUnloadDestroyEveryObject) {
    Scene& level = world.CreateScene("Level");
    for (const char* n : {"A", "B", "C", "D"}) {
        SceneObject& o = world.CreateObject(n, &level);
        o.AddComponent<Probe>();
        world.CreateObject(std::string(n) + "Child", &level, &o.transform()).AddComponent<Probe>();
    }
    Probe& keeper = MakeProbe("Keeper");
    world.DontDestroyOnLoad(keeper.gameObject());
    world.UnloadScene(level);
    // Four roots with one child each make eight probes; Keeper is not in this scene and survives.
    EXPECT_EQ(Journal::Of("OnDestroy").size(), 8u);
    EXPECT_EQ(world.objectCount(), 1u);

    for (const char* n : {"E", "F", "G"}) MakeProbe(n);
    Journal::Clear();
    worldPtr->Shutdown();
    // Keeper, E, F and G: shutting down also takes the objects that outlive scene unloads.
    EXPECT_EQ(Journal::Of("OnDestroy").size(), 4u);
}

TEST_F(Lifecycle, ApplicationPauseReachesEnabledComponentsOnly) {
    MakeProbe("On");
    MakeProbe("Disabled").SetEnabled(false);
    MakeProbe("Inactive").gameObject().SetActive(false);
    // Drops the lines from creating the probes and switching two of them off.
    Journal::Clear();
    world.ApplicationPause(true);
    world.ApplicationPause(false);
    EXPECT_THAT(Journal::lines(), ElementsAre("On.Pause", "On.Resume"));
}

TEST_F(Lifecycle, OnlyOverriddenFrameCallbacksAreCalled) {
    SceneObject& o = world.CreateObject("Mixed");
    LateOnly* late = o.AddComponent<LateOnly>();
    // Checks that a callback overridden in a base class counts for the derived type as well.
    ProbeChild* child = o.AddComponent<ProbeChild>();
    child->label = "Child";
    // Built from the registry, as scene data builds it: the registered mask is what counts.
    const TypeInfo* t = Registry::Global().Find("LateOnly");
    ASSERT_NE(t, nullptr);
    // The type is known only at run time here, so the callback mask has to be passed along with
    // the new instance.
    auto* viaRegistry = static_cast<LateOnly*>(o.AddComponent(t->create(), t->callbackMask));
    Step(3);
    EXPECT_EQ(late->lateUpdates, 3);
    EXPECT_EQ(viaRegistry->lateUpdates, 3);
    EXPECT_EQ(Journal::Count("Child.Update"), 3);  // inherited from Probe
    EXPECT_EQ(Journal::Count("Child.Start"), 1);
}

}  // namespace
