// The mission flow of the HUD, the fader, the environment load and the countdown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/core/activity.h"
#include "game/core/activity_manager.h"
#include "game/core/game_manager.h"
#include "game/core/timer.h"
#include "game/persistence/pref_keys.h"
#include "game/scripting/instance_manager.h"
#include "game/ui/fading.h"
#include "game/ui/ui_manager.h"
#include "platform/core/time.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/preference_system.h"
#include "platform/ui/tween_animation.h"
#include "platform/ui/ui.h"
#include "support/test_world.h"

namespace {

// Drives the HUD, the fader, the countdown and the environment loader through a small in-memory
// world and checks what they leave in public fields, in the log and in the stored preferences. A
// test builds its objects with a Make helper, triggers one action, then advances time with Step or
// StepSeconds, because fades, loads and the countdown progress frame by frame. The level flow
// passes through preferences: a test writes level numbers, calls the UI and reads them back. Time
// scale is global state shared with the code under test, so a test that sets it to 0 sets it to 1
// again before going on.
class Hud : public TestWorld {
  protected:
    // The store is registered in the constructor, so SetPref and GetPref have it before a test
    // body creates its first component.
    Hud() { world.AddSystem<PreferenceSystem>(dataDir / "prefs.sqlite3"); }

    // Builds the hierarchy unplaced, fills in the references and places the root last, so the HUD
    // enters the world with its fields already set. The caller gets a reference to a component
    // that the world keeps.
    UIManager& MakeHud() {
        SceneObject& root = world.CreateUnplaced("HUD", nullptr);
        auto* ui = root.AddComponent<UIManager>();
        // Cleared before placement because most tests here create no GameManager to initialise
        // from.
        ui->InitFromGameManager = false;
        SceneObject& controls = world.CreateUnplaced("Controls", nullptr, &root.transform());
        ui->ControlsGroup = Ref<CanvasGroup>(controls.AddComponent<CanvasGroup>());
        SceneObject& panel = world.CreateUnplaced("MissionComplete", nullptr, &root.transform());
        // Hidden at first, so that a later activeSelf() of true can only come from the
        // mission-complete call.
        panel.SetActive(false);
        ui->MissionCompletePanel = Ref<SceneObject>(&panel);
        ui->MissionRewardTxt = Ref<Text>(
            world.CreateUnplaced("Reward", nullptr, &panel.transform()).AddComponent<Text>());
        world.Place({&root});
        return *ui;
    }
};

// The fill is progress divided by 0.9 and clamped to 0..1: 0.45 gives 0.5, 1 would give 1.11 and
// is cut to 1, and -0.2 is cut to 0.
TEST_F(Hud, LoadingBarFillsAtNineTenths) {
    struct Case {
        float progress, fill;
    };
    for (Case c : {Case{0, 0}, Case{0.45f, 0.5f}, Case{0.9f, 1}, Case{1, 1}, Case{-0.2f, 0}})
        EXPECT_FLOAT_EQ(LoadingBarFill(c.progress), c.fill) << c.progress;
}

// An ActivityManager is present here because the level number advances only when there is one; the
// next test covers its absence.
TEST_F(Hud, NextRandomAndSkipFollowTheStoredLevelCount) {
    UIManager& ui = MakeHud();
    world.CreateObject("ActivityManager").AddComponent<ActivityManager>();
    struct Case {
        int total, activity;
        const char* action;
        int lowest, highest;  // the stored level afterwards lies in [lowest, highest]
        int unlockAfter;
    };
    // With 10 levels the valid indices are 0 to 9. Next from 8 has one right answer, 9, while from
    // 9 there is no following level and any valid index is accepted. A total of 0 must store 0 and
    // not a leftover such as 4.
    const Case cases[] = {
        {10, 8, "next", 9, 9, 3},  {10, 9, "next", 0, 9, 3},   {0, 4, "next", 0, 0, 3},
        {0, 4, "skip", 0, 0, 3},   {10, 3, "skip", 4, 4, 4},   {10, 9, "skip", 0, 9, 3},
        {1, 0, "random", 0, 0, 3}, {10, 5, "random", 0, 9, 3},
    };
    // The same HUD serves all cases, so every pass rewrites the three preferences; otherwise the
    // level stored by one case would become the start of the next.
    for (const Case& c : cases) {
        SetPref(PrefKeys::kTotalLevels, c.total);
        SetPref(PrefKeys::kActivity, c.activity);
        SetPref(PrefKeys::kUnlockLevel, 3);
        const std::string action = c.action;
        if (action == "next")
            ui.Next();
        else if (action == "skip")
            ui.SkipLevel();
        else
            ui.RandomLevel();
        const int stored = GetPref(PrefKeys::kActivity);
        EXPECT_GE(stored, c.lowest) << action << " total " << c.total << " activity " << c.activity;
        EXPECT_LE(stored, c.highest)
            << action << " total " << c.total << " activity " << c.activity;
    }
}

// MakeHud adds no ActivityManager, so the stored level has to stay at 8 while the overlay still
// appears, which is the visible sign that the reload went ahead.
TEST_F(Hud, WithoutAnActivityManagerNextStillReloadsButDoesNotAdvance) {
    UIManager& ui = MakeHud();
    SceneObject& loading = world.CreateObject("Loading");
    loading.SetActive(false);
    ui.Loading = Ref<SceneObject>(&loading);
    SetPref(PrefKeys::kTotalLevels, 10);
    SetPref(PrefKeys::kActivity, 8);
    ui.Next();
    EXPECT_EQ(GetPref(PrefKeys::kActivity), 8);
    EXPECT_TRUE(loading.activeSelf());
}

// The level being skipped equals the unlock level, both 3, so one skip raises both to 4.
TEST_F(Hud, SkipCountsAsPassedForTheUnlock) {
    UIManager& ui = MakeHud();
    SceneObject& m = world.CreateObject("ActivityManager");
    m.AddComponent<ActivityManager>();
    SetPref(PrefKeys::kTotalLevels, 10);
    SetPref(PrefKeys::kActivity, 3);
    SetPref(PrefKeys::kUnlockLevel, 3);
    ui.SkipLevel();
    EXPECT_EQ(GetPref(PrefKeys::kUnlockLevel), 4);
    EXPECT_EQ(GetPref(PrefKeys::kActivity), 4);
}

// Completing a mission also takes focus, and focus stops the controls group from receiving
// touches. The reward label is the amount with an X in front.
TEST_F(Hud, MissionCompleteShowsTheRewardAndFocusTakesTheControls) {
    UIManager& ui = MakeHud();
    ui.MissionComplete(150);
    EXPECT_TRUE(ui.MissionCompletePanel->activeSelf());
    EXPECT_EQ(ui.MissionRewardTxt->text, "X150");
    EXPECT_TRUE(ui.isFocus);
    EXPECT_FALSE(ui.ControlsGroup->blocksRaycasts);

    ui.Focus(true);
    ui.Focus(true);
    ui.Focus(false);  // the last call wins: no counting
    EXPECT_FALSE(ui.isFocus);
    EXPECT_TRUE(ui.ControlsGroup->blocksRaycasts);
}

// The controls lose one unit of alpha per scaled second: 1 falls to 0.5 after half a second and
// stays there while the scale is 0.
TEST_F(Hud, ControlsFadeOverOneSecondOfScaledTime) {
    SceneObject& gm = world.CreateObject("GameManager");
    gm.AddComponent<GameManager>();
    UIManager& ui = MakeHud();
    // One frame passes before alpha is set to 1, so anything the components do on their first
    // frame cannot disturb the starting value.
    Step();
    ui.ControlsGroup->alpha = 1;
    ui.Focus(true);
    StepSeconds(0.5f);
    EXPECT_NEAR(ui.ControlsGroup->alpha, 0.5f, 0.02f);
    Time::SetTimeScale(0);
    StepSeconds(1);
    EXPECT_NEAR(ui.ControlsGroup->alpha, 0.5f, 0.02f);
    Time::SetTimeScale(1);
    StepSeconds(1);
    // Only 0.5 of alpha was left for a full second of fading, so exact equality shows that the
    // fade stops at 0 and does not run below it.
    EXPECT_EQ(ui.ControlsGroup->alpha, 0);
}

TEST_F(Hud, ChangeHintRestartsOnlyTheOpenAnimations) {
    UIManager& ui = MakeHud();
    // Both animations sit on the same object, drive the same scale and have autoPlay off. They
    // differ in id and end value, so the final scale tells which one ran.
    const std::string content =
        R"({ "name": "Hint", "objects": [ { "id": "HintPanel", "components": [
        { "type": "RectTransform" },
        { "type": "TweenAnimation", "id": "Open", "animationType": "Scale", "endValueV3": [1, 1, 1], "duration": 0.5, "autoPlay": false },
        { "type": "TweenAnimation", "id": "Close", "animationType": "Scale", "endValueV3": [0, 0, 0], "duration": 0.5, "autoPlay": false } ] },
        { "id": "HintText", "components": [ { "type": "Text" } ] } ] })";
    ASSERT_TRUE(LoadSceneString(content).ok);
    SceneObject* panel = world.Find("HintPanel");
    ASSERT_NE(panel, nullptr);
    ui.HintPanel = Ref<TweenAnimation>(panel->GetComponent<TweenAnimation>());
    ui.HintTxt = Ref<Text>(world.Find("HintText")->GetComponent<Text>());
    // Starting from zero scale makes the opening measurable; the 0.6 seconds stepped below outlast
    // its 0.5 second duration.
    panel->transform().SetLocalScale(vec3(0));
    Step();
    ui.ChangeHint("Smash the tanks");
    EXPECT_EQ(ui.HintTxt->text, "Smash the tanks");
    StepSeconds(0.6f);
    EXPECT_NEAR(panel->transform().localScale().x, 1.0f, 1e-3);  // opened, not closed
}

// --- the fader ------------------------------------------------------------------------------

class Fader : public Hud {
  protected:
    // Follows the same order as MakeHud: the canvas group is assigned first and the object placed
    // last. The component and its group share one object.
    Fading& MakeFader() {
        SceneObject& o = world.CreateUnplaced("Fader", nullptr);
        auto* f = o.AddComponent<Fading>();
        f->InitFromGameManager = false;
        f->Fader = Ref<CanvasGroup>(o.AddComponent<CanvasGroup>());
        world.Place({&o});
        return *f;
    }
};

TEST_F(Fader, FadeInTakesHalfASecondAtSpeedTwoAndBlocksTouchesMeanwhile) {
    Fading& f = MakeFader();
    // A start value other than 0 proves that the fade resets alpha instead of continuing from
    // where it was.
    f.Fader->alpha = 0.3f;
    f.DoFading(FadingMode::FadeIn, 2, 0);
    EXPECT_EQ(f.Fader->alpha, 0);  // starts clear
    EXPECT_TRUE(f.Fader->blocksRaycasts);
    StepSeconds(0.25f);
    EXPECT_NEAR(f.Fader->alpha, 0.5f, 0.04f);
    EXPECT_TRUE(f.Fader->blocksRaycasts);
    // At speed 2 the total of 0.55 seconds would give 1.1, so alpha must be held at 1.
    StepSeconds(0.3f);
    EXPECT_EQ(f.Fader->alpha, 1);
    EXPECT_FALSE(f.Fader->blocksRaycasts);  // black, yet touchable again
}

// The second call interrupts a fade that is half way, and nothing of the old fade may survive it.
TEST_F(Fader, DoFadingDoRestartsFromBlackAndTimeScaleZeroFreezesIt) {
    Fading& f = MakeFader();
    f.DoFading(FadingMode::FadeIn, 1, 0);
    StepSeconds(0.5f);
    f.DoFadingDo();  // black at once, one second held, then clear at one per second
    EXPECT_EQ(f.Fader->alpha, 1);
    Time::SetTimeScale(0);
    // Three unscaled seconds would be enough for the whole hold and fade, which take two, so an
    // alpha still at 1 shows that both run on scaled time.
    StepSeconds(3);
    EXPECT_EQ(f.Fader->alpha, 1);
    Time::SetTimeScale(1);
    // One second goes to the hold and half a second to the fade, leaving 0.5. The next 0.6 seconds
    // bring the total to 2.1, past the end at 2.
    StepSeconds(1.5f);
    EXPECT_NEAR(f.Fader->alpha, 0.5f, 0.04f);
    StepSeconds(0.6f);
    EXPECT_EQ(f.Fader->alpha, 0);
}

TEST_F(Fader, FadeCallGoesBlackAndComesBack) {
    Fading& f = MakeFader();
    // The call is given no reference to the fader and sits on a separate object, so it has to
    // reach the fader by itself.
    auto* call = world.CreateObject("Cut").AddComponent<FadeCall>();
    call->Fade(3);
    // Plain fades stop once the alpha is approximately there, without snapping.
    StepSeconds(1.05f);
    EXPECT_NEAR(f.Fader->alpha, 1, 1e-5);  // black after a second
    StepSeconds(1.9f);
    EXPECT_NEAR(f.Fader->alpha, 1, 1e-5);  // held until three seconds
    // Now 3.45 seconds in: the clearing began at 3, so 0.45 is gone and 0.55 remains.
    StepSeconds(0.5f);
    EXPECT_NEAR(f.Fader->alpha, 0.55f, 0.06f);
    StepSeconds(0.6f);
    EXPECT_NEAR(f.Fader->alpha, 0, 1e-5);  // clear by four seconds
}

// --- the countdown --------------------------------------------------------------------------

TEST_F(Hud, CountdownLabelRoundsUp) {
    struct Case {
        float t;
        const char* label;
    };
    for (Case c : {Case{75.2f, "01:16"}, Case{9.5f, "00:10"}, Case{9.99f, "00:10"},
                   Case{0, "00:01"}, Case{-0.01f, "00:00"}, Case{3599.5f, "60:00"}})
        EXPECT_EQ(CountdownLabel(c.t), c.label) << c.t;
}

// The timer is handed only the text, yet the text's parent panel is what gets hidden at the end
// and shown again on restart. The timer's own object stays outside that panel.
TEST_F(Hud, CountdownEndsOnTheFrameAfterItRanOut) {
    SceneObject& panel = world.CreateObject("TimerPanel");
    auto* label = world.CreateObject("Time", nullptr, &panel.transform()).AddComponent<Text>();
    auto* t = world.CreateObject("Timer").AddComponent<Timer>();
    t->TotalTime = 10;
    t->timeText = Ref<Text>(label);
    t->StartTimer(true);
    Step();
    EXPECT_EQ(label->text, "00:10");
    Time::SetTimeScale(0);
    StepSeconds(5);
    EXPECT_EQ(label->text, "00:10");
    Time::SetTimeScale(1);
    // Starts at 1 for the frame already stepped above. The frozen seconds are left out because
    // they take nothing off the remaining time.
    int frames = 1;
    while (t->timeRemaining > 0) {
        Step();
        ++frames;
    }
    EXPECT_TRUE(t->timerIsRunning);  // reached zero this frame; the end comes on the next
    EXPECT_FALSE(log.Has("Time has run out!"));
    const std::string last = label->text;
    Step();
    EXPECT_TRUE(log.Has("Time has run out!"));
    EXPECT_FALSE(t->timerIsRunning);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(label->text, last);
    // Ten seconds at 60 frames each make 600; the margin of 2 absorbs rounding in the repeated
    // subtraction.
    EXPECT_NEAR(frames, 600, 2);

    t->StartTimer(true);  // restarts from the full time
    EXPECT_FLOAT_EQ(t->timeRemaining, 10);
    EXPECT_TRUE(panel.activeSelf());
}

// --- the environment load -------------------------------------------------------------------

class Environment : public Hud {
  protected:
    // The files are written before SceneManager is added, so the build list and both scenes exist
    // when it receives the folder. City carries an InstanceManager whose canvas reference is later
    // compared with the HUD's.
    Environment() {
        Write("build.json", R"({ "scenes": [ { "name": "Gameplay", "path": "scenes/g.json" },
            { "name": "City", "path": "scenes/city.json" } ], "layers": ["Default"] })");
        Write("scenes/g.json", R"({ "name": "Gameplay", "objects": [] })");
        Write("scenes/city.json", R"({ "name": "City", "objects": [
            { "id": "Relay", "components": [ { "type": "InstanceManager", "TimelineCanvas": "#TimelineCanvas" } ] },
            { "id": "TimelineCanvas" } ] })");
        world.AddSystem<SceneManager>(content.path());
    }
    // An output stream does not create folders, so the parent path is made first. The stream is a
    // temporary and closes at the end of its statement, which puts the text on disk before
    // anything reads it.
    void Write(const std::string& rel, const std::string& text) {
        const std::string path = content / rel;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }
    // Slider and text are children of the overlay, so hiding the overlay hides them too. The scene
    // names are set before placement, since the load begins on the first frame.
    EnvironmentSceneLoadManager& MakeLoader(std::vector<std::string> scenes) {
        SceneObject& o = world.CreateUnplaced("EnvironmentLoader", nullptr);
        auto* e = o.AddComponent<EnvironmentSceneLoadManager>();
        e->sceneName = std::move(scenes);
        SceneObject& overlay = world.CreateUnplaced("Loading", nullptr, &o.transform());
        e->Loading = Ref<SceneObject>(&overlay);
        e->LoadingSlider = Ref<Slider>(
            world.CreateUnplaced("Bar", nullptr, &overlay.transform()).AddComponent<Slider>());
        e->LoadingText = Ref<Text>(
            world.CreateUnplaced("Percent", nullptr, &overlay.transform()).AddComponent<Text>());
        world.Place({&o});
        return *e;
    }
    // Members are constructed before the constructor body runs, so Write can already use this
    // folder there.
    TempDir content;
};

TEST_F(Environment, LoadsAdditivelyBehindTheOverlayThenStartsTheActivity) {
    UIManager& ui = MakeHud();
    SceneObject& mObj = world.CreateUnplaced("ActivityManager", nullptr);
    auto* m = mObj.AddComponent<ActivityManager>();
    SceneObject& level = world.CreateUnplaced("Level0", nullptr);
    // No activity number is stored in this test, and entry 0 is the level expected to start.
    m->Activity.push_back({0, Ref<Activity>(level.AddComponent<Activity>())});
    world.Place({&mObj, &level});
    EnvironmentSceneLoadManager& e = MakeLoader({"City"});

    Step();  // the scene starts: time frozen, then the load begins and sets it back to 1
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(e.Loading->activeSelf());
    std::vector<std::string> labels;
    // The limit of ten frames turns a load that never finishes into a failed assertion instead of
    // a hang. Labels are taken before and after each step so that a short-lived "50%" is not
    // missed.
    for (int i = 0; i < 10 && !e.operation->isDone(); ++i) {
        labels.push_back(e.LoadingText->text);
        Step();
        labels.push_back(e.LoadingText->text);
    }
    Step();
    ASSERT_TRUE(e.operation->isDone());
    EXPECT_FALSE(e.Loading->activeSelf());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "50%"), labels.end());
    EXPECT_TRUE(level.activeSelf());
    EXPECT_TRUE(log.Has("Level0 Activity Start"));
    ASSERT_NE(InstanceManager::Instance(), nullptr);
    // The canvas lives in City, so equality shows that the HUD picked it up from the scene loaded
    // during the test.
    EXPECT_EQ(ui.TimelineCanvas.get(), InstanceManager::Instance()->TimelineCanvas.get());
    EXPECT_NE(world.FindScene("City"), nullptr);
}

TEST_F(Environment, AFailedHudLoadTakesTheOverlayAway) {
    UIManager& ui = MakeHud();
    SceneObject& loading = world.CreateObject("Loading");
    loading.SetActive(false);
    ui.Loading = Ref<SceneObject>(&loading);
    ui.LoadScene("NoSuchScene");  // refused at once: not in the build list
    // The refusal is immediate, but the overlay is checked only after the HUD has had three frames
    // to respond.
    Step(3);
    EXPECT_FALSE(loading.activeSelf());
    EXPECT_TRUE(log.Contains("NoSuchScene"));
}

// The list holds one scene, so only index 0 is valid; 7 must be reported and then replaced by
// entry 0. The preference is stored before the loader exists, so it is in place when the load
// starts.
TEST_F(Environment, AnIndexOutsideTheListLoadsTheFirstSceneWithAnError) {
    SetPref(PrefKeys::kEnironmentIndex, 7);
    EnvironmentSceneLoadManager& e = MakeLoader({"City"});
    Step(5);
    EXPECT_TRUE(log.Contains("EnironmentIndex 7 is outside"));
    // Stops the test here if no load was started, because the next line dereferences the
    // operation.
    ASSERT_TRUE(e.operation);
    EXPECT_EQ(e.operation->sceneName, "City");
}

}  // namespace
