// The game manager's lists and operations, activities and their selection.
#include <gtest/gtest.h>

#include "game/character/as_methods.h"
#include "game/character/controller_input_manager.h"
#include "game/core/activity.h"
#include "game/core/activity_manager.h"
#include "game/core/callback_list.h"
#include "game/core/game_manager.h"
#include "game/core/update_optimizer.h"
#include "game/persistence/pref_keys.h"
#include "game/ui/ui_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/time.h"
#include "platform/reflect/registry.h"
#include "platform/storage/preference_system.h"
#include "platform/ui/ui.h"
#include "support/test_world.h"

namespace {

// A tick implementer that counts its calls and can act inside them.
struct Ticker : Component, IUpdateOptimizer {
    int ticks = 0;
    std::function<void(Ticker&)> onTick;
    // Needs a live game manager, since the instance is used unchecked. RemoveUpdate does check, so
    // it can also be called after the manager is gone.
    void AddUpdate() override {
        GameManager::Instance()->m_TickUpdate.Add<&IUpdateOptimizer::TickUpdate>(this);
    }
    void RemoveUpdate() override {
        if (GameManager* g = GameManager::Instance())
            g->m_TickUpdate.Remove<&IUpdateOptimizer::TickUpdate>(this);
    }
    void TickUpdate() override {
        // Counted before the callback runs, so onTick sees the current call included: ticks is 1
        // during the first one.
        ++ticks;
        if (onTick) onTick(*this);
    }
};

// A singleton that registers its initialiser with the game manager when created.
struct InitProbe : Component {
    bool InitFromGameManager = true;
    int inits = 0;
    // Registration happens only here, so a probe created before any manager exists is never added
    // to the list later.
    void Awake() override {
        GameManager* g = GameManager::Instance();
        if (InitFromGameManager && g) g->m_InitAllBehavior.Add<&InitProbe::Init>(this);
    }
    void Init() { ++inits; }
};

// A HUD with the panels and labels the mission flow writes to.
struct Hud {
    UIManager* ui = nullptr;
    SceneObject* complete = nullptr;
    SceneObject* failed = nullptr;
    SceneObject* loading = nullptr;
    Text* reward = nullptr;
};

// Builds the objects the game code expects around it. The tests call MakeGameManager first, then
// MakeHud if the mission flow has to show a panel; each places its objects only after their
// references are filled in.
class GameCore : public TestWorld {
  protected:
    GameCore() { prefs = &world.AddSystem<PreferenceSystem>(dataDir / "prefs.sqlite3").store(); }

    // The gameplay scene's core: a game manager with a player that carries an input component.
    GameManager& MakeGameManager() {
        SceneObject& player = world.CreateObject("Brakka");
        player.tag = "Player";
        auto* anim = player.AddComponent<Animator>();
        player.AddComponent<ControllerInputManager>();
        SceneObject& mesh = world.CreateObject("Body", nullptr, &player.transform());
        // Stays unplaced until Player and PlayerMesh are set, so the manager doesn't enter the
        // scene with empty references.
        SceneObject& gmObj = world.CreateUnplaced("GameManager", nullptr);
        auto* gm = gmObj.AddComponent<GameManager>();
        gm->Player = Ref<Animator>(anim);
        gm->PlayerMesh = Ref<SceneObject>(&mesh);
        world.Place({&gmObj});
        return *gm;
    }

    Hud MakeHud() {
        Hud h;
        SceneObject& root = world.CreateUnplaced("HUD", nullptr);
        h.ui = root.AddComponent<UIManager>();
        // Keeps this HUD out of the manager's initialiser list, so tests that count or run
        // initialisers are not affected by it.
        h.ui->InitFromGameManager = false;
        // Panels start hidden, so a panel found active later was opened by the code under test.
        auto panel = [&](const char* name) {
            SceneObject& o = world.CreateUnplaced(name, nullptr, &root.transform());
            o.SetActive(false);
            return &o;
        };
        h.complete = panel("MissionComplete");
        h.failed = panel("MissionFailed");
        h.loading = panel("Loading");
        h.reward =
            world.CreateUnplaced("Reward", nullptr, &h.complete->transform()).AddComponent<Text>();
        h.ui->MissionCompletePanel = Ref<SceneObject>(h.complete);
        h.ui->MissionFailedPanel = Ref<SceneObject>(h.failed);
        h.ui->Loading = Ref<SceneObject>(h.loading);
        h.ui->MissionRewardTxt = Ref<Text>(h.reward);
        world.Place({&root});
        return h;
    }

    PreferenceStore* prefs = nullptr;
};

// --- callback lists ------------------------------------------------------------------------

TEST_F(GameCore, CallbackListAddsRemovesLastMatchAndCallsDuplicatesTwice) {
    // The counts show how many entries each target has. The list a, b, a gives a two calls and b
    // one; after one entry of a is removed, a single further round brings them to 3 and 2.
    SceneObject& o = world.CreateObject("t");
    auto* a = o.AddComponent<InitProbe>();
    auto* b = world.CreateObject("u").AddComponent<InitProbe>();
    CallbackList list;
    EXPECT_TRUE(list.empty());
    list.Invoke();  // an empty list is skipped

    list.Add<&InitProbe::Init>(a);
    list.Add<&InitProbe::Init>(b);
    list.Add<&InitProbe::Init>(a);
    list.Invoke();
    EXPECT_EQ(a->inits, 2);
    EXPECT_EQ(b->inits, 1);

    list.Remove<&InitProbe::Init>(a);  // one of the two entries of a
    list.Invoke();
    EXPECT_EQ(a->inits, 3);
    EXPECT_EQ(b->inits, 2);

    list.Remove<&InitProbe::Init>(b);
    list.Remove<&InitProbe::Init>(b);  // nothing left to remove: no effect
    list.Remove<&InitProbe::Init>(a);
    EXPECT_TRUE(list.empty());
}

// Invoke works on the list as it stood at the start, so callbacks may add and remove entries while
// it runs. Such changes take effect with the next call.
TEST_F(GameCore, CallbackListInvokesTheListAsItWasWhenTheCallBegan) {
    GameManager& gm = MakeGameManager();
    Step();
    auto* first = world.CreateObject("first").AddComponent<Ticker>();
    auto* second = world.CreateObject("second").AddComponent<Ticker>();
    auto* late = world.CreateObject("late").AddComponent<Ticker>();
    // The order matters: first has to run before second, so that the removal happens while
    // second's call is still to come.
    first->AddUpdate();
    second->AddUpdate();
    // The first tick removes the second and adds a third: neither change touches this frame.
    first->onTick = [&](Ticker& t) {
        if (t.ticks == 1) {
            second->RemoveUpdate();
            late->AddUpdate();
        }
    };
    Step();
    EXPECT_EQ(first->ticks, 1);
    EXPECT_EQ(second->ticks, 1);
    EXPECT_EQ(late->ticks, 0);
    // The list now holds first and late, so second stays at 1 and late gets its first tick.
    Step();
    EXPECT_EQ(second->ticks, 1);
    EXPECT_EQ(late->ticks, 1);
    (void)gm;
}

TEST_F(GameCore, DestroyedTickTargetIsSkipped) {
    MakeGameManager();
    SceneObject& o = world.CreateObject("doomed");
    auto* t = o.AddComponent<Ticker>();
    t->AddUpdate();  // registered without ever unregistering
    // Ticker does not unregister itself when destroyed, so the entry stays in the list with its
    // target gone. Invoke has to notice this in the following frames and pass over it.
    world.DestroyNow(o);
    Step(2);  // must not call into freed memory (ASan would tell)
}

// --- the game manager -----------------------------------------------------------------------

TEST_F(GameCore, SceneStartRunsInitialisersOnceAfterFindingTheController) {
    GameManager& gm = MakeGameManager();
    // Created before the first frame, so its entry is already in the list when the manager starts
    // and runs it.
    auto* probe = world.CreateObject("Hud").AddComponent<InitProbe>();
    EXPECT_EQ(probe->inits, 0);  // nothing runs before the scene starts
    Step();
    EXPECT_EQ(probe->inits, 1);
    EXPECT_EQ(world.clock().targetFrameRate, 60);
    ASSERT_TRUE(gm.Controller);
    // The manager finds the controller through the Player animator, so both components must sit on
    // the same object.
    EXPECT_EQ(gm.Controller.get(), gm.Player->GetComponent<ControllerInputManager>());

    // Created after the start: registers but is never initialised.
    auto* late = world.CreateObject("Late").AddComponent<InitProbe>();
    Step(3);
    EXPECT_EQ(late->inits, 0);
    EXPECT_EQ(probe->inits, 1);
    EXPECT_EQ(gm.m_InitAllBehavior.size(), 2u);  // the list is kept, never run again
}

// Ticks follow frames and fixed ticks follow physics steps. Three frames with two entries give 6
// ticks; three frames of 0.04 s hold two steps of 0.02 s each, which gives 6 fixed ticks.
TEST_F(GameCore, TicksRunOncePerFrameAndFixedTicksOncePerPhysicsStep) {
    GameManager& gm = MakeGameManager();
    auto* t = world.CreateObject("t").AddComponent<Ticker>();
    t->AddUpdate();
    t->AddUpdate();  // registered twice: ticked twice
    struct Fixed : Component, IFixedUpdateOptimizer {
        int n = 0;
        void AddFixedUpdate() override {
            GameManager::Instance()->m_FixedTickUpdate.Add<&IFixedUpdateOptimizer::FixedTickUpdate>(
                this);
        }
        void RemoveFixedUpdate() override {}
        void FixedTickUpdate() override { ++n; }
    };
    auto* f = world.CreateObject("f").AddComponent<Fixed>();
    f->AddFixedUpdate();
    Step(3, 0.04f);  // two physics steps of 0.02 s per frame
    EXPECT_EQ(t->ticks, 6);
    EXPECT_EQ(f->n, 6);
    // Removes one of the two entries, so the next frame adds a single tick: 6 + 1 = 7.
    t->RemoveUpdate();
    Step(1, 0.04f);
    EXPECT_EQ(t->ticks, 7);
    (void)gm;
}

TEST_F(GameCore, SingletonFallsBackToTheFirstActiveManager) {
    GameManager& first = MakeGameManager();
    auto* second = world.CreateObject("GM2").AddComponent<GameManager>();
    EXPECT_EQ(GameManager::Instance(), &first);  // the first created wins
    // Once the first manager is gone, Instance has to look again instead of handing out the
    // destroyed one.
    world.DestroyNow(first.gameObject());
    EXPECT_EQ(GameManager::Instance(), second);
}

TEST_F(GameCore, ControlsTimeScaleAndPlayerPlacement) {
    GameManager& gm = MakeGameManager();
    // The controller is looked up when the scene starts, so one frame has to pass before its flag
    // can be read through gm.
    Step();
    gm.SetControlls(false);
    EXPECT_FALSE(gm.Controller->CanControl);
    gm.SetControlls(true);
    EXPECT_TRUE(gm.Controller->CanControl);

    gm.TimeScale(0.25f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);

    // The player takes the spawn point's local pose as its world pose.
    SceneObject& parent = world.CreateObject("Spawns");
    parent.transform().SetPosition({100, 0, 0});
    SceneObject& spawn = world.CreateObject("S", nullptr, &parent.transform());
    // In the world the spawn point stands at (101, 2, 3). A player at (1, 2, 3) shows that the
    // parent's offset is left out.
    spawn.transform().SetLocalPosition({1, 2, 3});
    spawn.transform().SetLocalEulerAngles({0, 90, 0});
    gm.SetPlayerPosition(&spawn.transform());
    const vec3 p = gm.Player->transform().position();
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, 2, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-4);
    EXPECT_LT(math::Angle(gm.Player->transform().rotation(), math::Euler({0, 90, 0})), 0.01f);
}

// Each key gets a value other than 0 first, because a missing key reads as 0 and an untouched
// store would pass too. The HUD is needed for the restart that follows the erasing.
TEST_F(GameCore, ResetGameErasesEveryKeyThenRestarts) {
    GameManager& gm = MakeGameManager();
    Hud hud = MakeHud();
    for (const char* k : {PrefKeys::kActivity, PrefKeys::kUnlockLevel, PrefKeys::kCash,
                          PrefKeys::kNerith, PrefKeys::kAdspurchased})
        SetPref(k, 7);
    gm.ResetGame();
    for (const char* k : {PrefKeys::kActivity, PrefKeys::kUnlockLevel, PrefKeys::kCash,
                          PrefKeys::kNerith, PrefKeys::kAdspurchased})
        EXPECT_EQ(GetPref(k), 0) << k;
    EXPECT_TRUE(hud.loading->activeSelf());  // the HUD's restart put the loading overlay up
}

TEST_F(GameCore, AdAndAnalyticsHooksLogTheirLines) {
    GameManager& gm = MakeGameManager();
    gm.ShowAdds();  // no ads manager in the scene: the fallback line follows
    gm.RewardedAds();
    gm.GoogleAnalytic("Level3 Activity Start");
    std::vector<std::string> texts;
    for (auto& l : log.lines()) texts.push_back(l.text);
    // Compares the whole log, so an extra line or a different order fails as well. ShowAdds
    // accounts for the first two lines, and each of the other calls for one.
    EXPECT_EQ(texts, (std::vector<std::string>{"ShowingAdd", "ShowAdds", "ShowingRewardedVideo",
                                               "Level3 Activity Start"}));
}

// --- activities -----------------------------------------------------------------------------

class Activities : public GameCore {
  protected:
    // Rows are given as (object name, level index); objects are created active, as scene data has
    // them.
    ActivityManager& MakeActivities(std::vector<std::pair<std::string, int>> rows) {
        MakeGameManager();
        hud = MakeHud();
        SceneObject& mObj = world.CreateUnplaced("ActivityManager", nullptr);
        auto* m = mObj.AddComponent<ActivityManager>();
        // The manager and its activities are placed together at the end, once all rows are filled
        // in, so no object enters the scene while the list is incomplete.
        std::vector<SceneObject*> roots{&mObj};
        for (auto& [name, index] : rows) {
            SceneObject& o = world.CreateUnplaced(name, nullptr);
            auto* a = o.AddComponent<Activity>();
            m->Activity.push_back({index, Ref<Activity>(a)});
            roots.push_back(&o);
        }
        world.Place(roots);
        return *m;
    }
    // Takes the position of the row, not its level number. The two differ in tests whose rows are
    // out of order.
    Activity& A(ActivityManager& m, size_t row) { return *m.Activity[row].m_Activity; }
    Hud hud;
};

// The rows are created active, so hiding is the work of the activity itself. It happens without a
// frame being stepped, and an activity that was never selected logs no start.
TEST_F(Activities, EveryActivityHidesItselfWhenCreated) {
    ActivityManager& m = MakeActivities({{"Level0", 0}, {"Level1", 1}});
    EXPECT_FALSE(A(m, 0).gameObject().activeSelf());
    EXPECT_FALSE(A(m, 1).gameObject().activeSelf());
    EXPECT_FALSE(log.Contains("Activity Start"));
}

TEST_F(Activities, SelectionMatchesTheStoredLevelNumberNotTheRowPosition) {
    ActivityManager& m =
        MakeActivities({{"Tutorial", 5}, {"Docks", 2}, {"Docks Again", 2}, {"City", 0}});
    SetPref(PrefKeys::kActivity, 2);
    m.NextActivity();
    // Holds the level number, which is 2 here, although the chosen row is at position 1.
    EXPECT_EQ(m.m_CurrentAcvitiyIndex, 2);
    EXPECT_EQ(m.currentActivity.get(), &A(m, 1));  // the first of two rows with the same level
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(A(m, i).gameObject().activeSelf(), i == 1) << i;
    EXPECT_TRUE(log.Has("Docks Activity Start"));

    // No row for level 9: nothing is active and the current activity stays as it was.
    SetPref(PrefKeys::kActivity, 9);
    m.NextActivity();
    for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(A(m, i).gameObject().activeSelf());
    EXPECT_EQ(m.currentActivity.get(), &A(m, 1));
}

// NextActivity moves the player at once, while OnInit waits for its delay. With a delay of 0.5 s
// nothing has fired after 0.45 s, and one call has come by 0.55 s.
TEST_F(Activities, StartPlacesThePlayerAndFiresOnInitAfterTheDelay) {
    ActivityManager& m = MakeActivities({{"Level0", 0}});
    Activity& a = A(m, 0);
    SceneObject& spawn = world.CreateObject("Spawn");
    spawn.transform().SetPosition({4, 0, -9});
    a.PlayerInitPosition = Ref<Transform>(&spawn.transform(), &spawn);
    a.OnInitDelayTimer = 0.5f;
    int fired = 0;
    struct Counter : Component {
        int* n = nullptr;
        void Hit() { ++*n; }
    };
    // An event call needs a registered operation to point at, so the counter is registered before
    // the call is built. Hit is the only operation, which makes data() point at it.
    Registry::Global().Component<Counter>("TestCounter").Operation("Hit", &Counter::Hit);
    auto* counter = world.CreateObject("C").AddComponent<Counter>();
    // Hit writes through this pointer without checking it, so it must be set before the event can
    // fire.
    counter->n = &fired;
    a.OnInit.calls.push_back({Ref<Object>(counter),
                              Registry::Global().Find("TestCounter")->operations.data(),
                              {},
                              "C Hit"});

    m.NextActivity();
    const vec3 p = GameManager::Instance()->Player->transform().position();
    EXPECT_EQ(p, vec3(4, 0, -9));
    StepSeconds(0.45f);
    EXPECT_EQ(fired, 0);
    StepSeconds(0.1f);
    EXPECT_EQ(fired, 1);
    // The long wait shows that OnInit fires once per start and does not repeat.
    StepSeconds(2);
    EXPECT_EQ(fired, 1);

    // Selecting again restarts the same activity: its start runs over.
    m.NextActivity();
    StepSeconds(0.6f);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(log.Count("Level0 Activity Start"), 2u);
}

// A delayed completion runs as a sequence of its activity. It counts scaled time, several can run
// side by side, and deactivating the activity ends those still waiting.
TEST_F(Activities, DelaysCountScaledTimeAndStopWithTheActivity) {
    ActivityManager& m = MakeActivities({{"Level0", 0}, {"Level1", 1}});
    Activity& a = A(m, 0);
    m.NextActivity();
    a.ActivityComplete(1.0f);
    a.ActivityComplete(1.0f);  // two sequences: the completion runs twice
    // At scale 0 even five seconds of stepping add nothing to the delay, so the panel stays
    // closed.
    Time::SetTimeScale(0);
    StepSeconds(5);
    EXPECT_FALSE(hud.complete->activeSelf());
    Time::SetTimeScale(1);
    StepSeconds(1.1f);
    EXPECT_TRUE(hud.complete->activeSelf());
    // Cash is not set in this test, so the reward text shows the activity's default of 100.
    EXPECT_EQ(hud.reward->text, "X100");
    EXPECT_EQ(log.Count("Level0 Activity Completed"), 2u);

    // A pending completion dies with the activity's deactivation.
    a.ActivityComplete(1.0f);
    // Selecting level 1 deactivates Level0 before its second is up, so the count of completions
    // stays at 2.
    SetPref(PrefKeys::kActivity, 1);
    m.NextActivity();
    StepSeconds(2);
    EXPECT_EQ(log.Count("Level0 Activity Completed"), 2u);
}

// The first outcome of a run decides it. A failure after a win and a win after a failure are both
// turned away, and only starting the activity again opens the way for a new outcome.
TEST_F(Activities, CompletionFailureAndSkipReachTheHud) {
    ActivityManager& m = MakeActivities({{"Level0", 0}});
    m.CurrentActivityComplete();  // nothing selected: nothing happens
    m.CurrentActivityFailed();
    EXPECT_FALSE(hud.complete->activeSelf());
    EXPECT_FALSE(hud.failed->activeSelf());

    A(m, 0).Cash = 250;
    m.NextActivity();
    m.CurrentActivityComplete();
    m.CurrentActivityFailed();  // after the win: not counted, no failed panel over the reward
    EXPECT_EQ(hud.reward->text, "X250");
    EXPECT_TRUE(hud.complete->activeSelf());
    EXPECT_FALSE(hud.failed->activeSelf());
    EXPECT_TRUE(log.Has("Level0 Activity Completed"));
    EXPECT_TRUE(log.Has("Level0 Skip"));
    EXPECT_FALSE(log.Has("Level0 Activity Failed"));
    EXPECT_TRUE(A(m, 0).gameObject().activeSelf());  // completion does not hide the activity

    // Started again, the mission can end anew; a failure then stops a late win from paying.
    hud.complete->SetActive(false);
    m.NextActivity();
    m.CurrentActivityFailed();
    A(m, 0).ActivityComplete();
    EXPECT_TRUE(hud.failed->activeSelf());
    EXPECT_FALSE(hud.complete->activeSelf());
    EXPECT_EQ(log.Count("Level0 Activity Completed"), 1u);
    EXPECT_TRUE(log.Has("Level0 has already failed; its completion is not counted"));
}

// Only finishing the newest open level raises the unlock, to one above the activity: 3 with 3
// unlocked gives 4, while replaying 1 leaves 3. The 10 to 11 case shows that no upper limit
// applies here; the selection screen does that by its number of buttons.
TEST_F(Activities, NextAndUnlockRules) {
    ActivityManager& m = MakeActivities({});
    struct Case {
        int activity, unlock, expectUnlock;
    };
    for (Case c : {Case{3, 3, 4}, Case{1, 3, 3}, Case{0, 0, 1}, Case{10, 10, 11}}) {
        SetPref(PrefKeys::kActivity, c.activity);
        SetPref(PrefKeys::kUnlockLevel, c.unlock);
        m.NexActivityUnlock();
        EXPECT_EQ(GetPref(PrefKeys::kUnlockLevel), c.expectUnlock) << c.activity << "/" << c.unlock;
    }
    SetPref(PrefKeys::kActivity, 4);
    // Next moves only the stored activity, from 4 to 5.
    m.Next();
    EXPECT_EQ(GetPref(PrefKeys::kActivity), 5);
}

TEST_F(Activities, SmallOperationsReachThePlayer) {
    ActivityManager& m = MakeActivities({});
    GameManager* g = GameManager::Instance();
    m.Animation();
    // Read without stepping a frame, so the trigger is still set as Animation left it.
    EXPECT_TRUE(g->Player->GetTrigger("ChestBeat"));
    m.PlayerSetOff();
    // Only the mesh object is switched off. The player object that carries the animator and the
    // controller is a separate one.
    EXPECT_FALSE(g->PlayerMesh->activeSelf());
    m.timescale(0.5f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
}

}  // namespace
