// The camera manager and the focus shots, on a small gameplay-like scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera_fixture.h"
#include "game/camera/camera_focus.h"
#include "game/camera/camera_helpers.h"
#include "game/camera/camera_manager.h"
#include "game/character/controller_input_manager.h"
#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"
#include "platform/reflect/registry.h"

namespace {

// Counts the scene events that reach it.
class EventCounter : public Component {
  public:
    // Public so that the tests can read them; the focus shots that Load writes call Started and
    // Ended by name.
    int starts = 0, ends = 0;
    void Started() { ++starts; }
    void Ended() { ++ends; }
};

// Builds a small gameplay scene from JSON. A test calls Load first, since the accessors below
// dereference what it created without checking, and calls Clear before loading again.
class CameraScene : public CameraWorld {
  protected:
    CameraScene() {
        // A new fixture is made for each test, but the global registry lasts as long as the
        // process, so the type is registered only once. It must happen before Load, whose JSON
        // names EventCounter.
        static bool registered = false;
        if (!registered) {
            registered = true;
            Registry::Global()
                .Component<EventCounter>("EventCounter")
                .Operation("Started", &EventCounter::Started)
                .Operation("Ended", &EventCounter::Ended);
        }
    }

    // The gameplay scene's camera objects around a player; `focus` adds settings to a focus shot.
    void Load(const std::string& focus = "", const std::string& secondFocus = "",
              const std::string& extra = "") {
        // The text stops inside the objects array. Each shot and `extra` begins with a comma to
        // continue it, and the closing brackets are added at the end.
        std::string json = R"({"name": "Test", "objects": [
          {"id": "GameManager", "components": [{"type": "GameManager", "Player": "#Player:Animator"}]},
          {"id": "Player", "position": [0, 0, 10],
           "components": [{"type": "Animator"}, {"type": "ControllerInputManager"}]},
          {"id": "HUD", "components": [{"type": "UIManager"}]},
          {"id": "Cam", "tag": "MainCamera",
           "components": [{"type": "Camera"}, {"type": "CameraBrain", "defaultBlend": {"style": "Cut"}}]},
          {"id": "CameraManager", "components": [
            {"type": "CameraManager", "CameraBrain": "#Cam:CameraBrain",
             "MainCamera": "#CameraManager/Rig:OrbitCamera",
             "DefaultCameraShaker": "#CameraManager:ImpulseSource"},
            {"type": "ImpulseSource", "impulseDefinition": {"amplitude": 1, "frequency": 0}}],
           "children": [{"id": "Rig", "components": [
             {"type": "OrbitCamera", "m_XAxis": {"m_InputAxisName": "Mouse X", "m_MaxSpeed": 90},
              "m_YAxis": {"m_InputAxisName": "Mouse Y"}},
             {"type": "CameraTargetSetPlayer"}]}]},
          {"id": "Events", "components": [{"type": "EventCounter"}]})";
        // The rig's id is made from the shot's, as in FocusShot, to stay unique with two shots,
        // while its name is plain Shot, which the reference by path, #Focus/Shot, relies on.
        auto shot = [](const std::string& id, const std::string& settings) {
            return R"(, {"id": ")" + id + R"(", "components": [{"type": "CameraFocus",
              "VirtualCameraFocus": "#)" +
                   id + R"(/Shot:VirtualCamera", "FocusTimer": 1,
              "BlendModeStart": {"style": "Linear", "time": 0.5},
              "BlendModeEnd": {"style": "EaseIn", "time": 0.25},
              "On_VirtualCameraFocus_Start": [{"target": "#Events:EventCounter", "call": "Started"}],
              "On_VirtualCameraFocus_End": [{"target": "#Events:EventCounter", "call": "Ended"}])" +
                   (settings.empty() ? "" : ", " + settings) + R"(}],
              "children": [{"id": ")" +
                   id + R"(Shot", "name": "Shot", "position": [0, 50, 0],
                "components": [{"type": "VirtualCamera", "Priority": 3}]}]})";
        };
        // An empty string means no shot at all, so "-" stands for a shot with no extra settings.
        if (!focus.empty()) json += shot("Focus", focus == "-" ? "" : focus);
        if (!secondFocus.empty()) json += shot("Focus2", secondFocus == "-" ? "" : secondFocus);
        json += extra + "]}";
        const LoadResult r = LoadSceneString(json);
        // ASSERT returns from the function it is in, so Load has to return void.
        ASSERT_TRUE(r.errors.empty()) << r.errors.front();
        // Set only when the scene has an object called Focus. Tests that load no shot, or only a
        // differently named one, must not use focus() or shot().
        if (SceneObject* f = world.Find("Focus"))
            focus_ = Ref<CameraFocus>(f->GetComponent<CameraFocus>());
        Step();  // the scene starts: the game manager runs the initialisers
    }
    Ref<CameraFocus> focus_;

    // Destroys every object, for the next case of a table.
    void Clear() {
        // The roots are gathered first so that nothing is destroyed while the world is being
        // walked. Children go with their parents.
        std::vector<SceneObject*> roots;
        world.ForEachObject([&](SceneObject& o) {
            if (!o.transform().parent()) roots.push_back(&o);
        });
        for (SceneObject* o : roots) world.DestroyNow(*o);
    }

    CameraManager& manager() { return *CameraManager::Instance(); }
    ControllerInputManager& controls() { return *GameManager::Instance()->Controller; }
    CameraFocus& focus() { return *focus_; }
    VirtualCamera& shot() { return *focus().VirtualCameraFocus; }
    EventCounter& events() { return *world.Find("Events")->GetComponent<EventCounter>(); }
    CameraBrain& brain() { return *manager().CameraBrain; }
};

TEST_F(CameraScene, InitFindsThePiecesAndTheRigTurnsOnlyWithTheManager) {
    Load();
    CameraManager& m = manager();
    EXPECT_EQ(m.camera.get(), world.Find("Cam")->GetComponent<Camera>());
    EXPECT_EQ(m.Controller.get(), world.Find("Player")->GetComponent<ControllerInputManager>());
    // The scene gives both axes input names and Init clears them, so the rig no longer reads the
    // input itself and turns only by what the manager passes on.
    EXPECT_TRUE(m.MainCamera->m_XAxis.m_InputAxisName.empty());
    EXPECT_TRUE(m.MainCamera->m_YAxis.m_InputAxisName.empty());
    EXPECT_EQ(m.MainCamera->Follow.get(), &world.Find("Player")->transform())
        << "a player without a model of its own is followed itself";
    EXPECT_EQ(brain().ActiveVirtualCamera(), m.MainCamera.get());

    input.defaultAxisSensitivity = 0;
    input.SetAxis("Mouse X", 1);
    StepSeconds(0.5f);
    // The axis is held at 1 with a maximum speed of 90, so half a second gives about 45; the
    // tolerance of 3 leaves room for getting up to speed.
    EXPECT_NEAR(m.MainCamera->m_XAxis.Value, 45, 3);

    controls().CanControl = false;  // input off freezes the stick too
    // One step lets the change of control reach the rig before its value is taken as the
    // reference. The Mouse X axis is still held at 1 all the while.
    Step();
    const float frozen = m.MainCamera->m_XAxis.Value;
    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(m.MainCamera->m_XAxis.Value, frozen);
    EXPECT_FLOAT_EQ(m.MainCamera->m_XAxis.m_InputAxisValue, 0);

    // Control is still off here, so a rotation asked for by code works even when the player's
    // input does not.
    m.CameraRotateTo(-30);
    Step();
    EXPECT_NEAR(m.MainCamera->m_XAxis.Value, -30, 1e-3);
}

TEST_F(CameraScene, ShakesGoThroughTheDefaultShaker) {
    Load();
    Step();
    const vec3 rest = brain().transform().position();
    manager().Shake();
    Step();
    EXPECT_NEAR(brain().ImpulseOffset().y, -1, 1e-4);
    // Let the first shake die away, or what is left of it would add to the next measurement.
    StepSeconds(1);
    manager().Shake(3);
    EXPECT_TRUE(CallInstance("CameraManager", "Shake", 2.0f)) << "scene events reach the overload";
    Step();
    // Shakes started together add up, 3 + 2 = 5, on top of the shaker's amplitude of 1.
    EXPECT_NEAR(brain().ImpulseOffset().y, -5, 1e-4);
    StepSeconds(1);
    EXPECT_NEAR(math::Distance(brain().transform().position(), rest), 0, 1e-3);
}

TEST_F(CameraScene, UpdateModeAndBlendChangesReachTheBrain) {
    Load();
    manager().ChangeCameraUpdateMode(CameraBrain::UpdateMethod::SmartUpdate);
    EXPECT_EQ(brain().updateMethod, CameraBrain::UpdateMethod::SmartUpdate);
    SceneObject& changer = world.CreateObject("Changer");
    changer.AddComponent<CameraUpdateChanger>()->ChangeCameraUpdateMode();
    // The changer is left at its default, FixedUpdate. The brain was moved to SmartUpdate just
    // before, so the change can be seen.
    EXPECT_EQ(brain().updateMethod, CameraBrain::UpdateMethod::FixedUpdate);

    struct Case {
        const char* text;
        bool ok;
        BlendStyle style;
        float time;
    };
    // A style may stand alone, and then the time is 2. Unknown styles, negative times, extra words
    // and empty text are all refused.
    const Case cases[] = {
        {"EaseIn 1.5", true, BlendStyle::EaseIn, 1.5f},
        {"Cut", true, BlendStyle::Cut, 2},
        {"HardOut 0", true, BlendStyle::HardOut, 0},
        {"Sideways 2", false, {}, 0},
        {"Linear -1", false, {}, 0},
        {"Linear 1 2", false, {}, 0},
        {"", false, {}, 0},
    };
    for (const Case& c : cases) {
        // No row uses Custom or 9, so a brain still holding Custom shows that a refused text
        // changed nothing.
        brain().defaultBlend = {BlendStyle::Custom, 9};
        // Without this, the message from an earlier refused row would satisfy the check for the
        // next one.
        log.Clear();
        manager().BlendModeChange(std::string(c.text));
        if (c.ok) {
            EXPECT_EQ(brain().defaultBlend.style, c.style) << c.text;
            EXPECT_FLOAT_EQ(brain().defaultBlend.time, c.time) << c.text;
        } else {
            EXPECT_EQ(brain().defaultBlend.style, BlendStyle::Custom) << c.text;
            EXPECT_TRUE(log.Contains("is not a blend")) << c.text;
        }
    }
}

TEST_F(CameraScene, InstancesFallBackAndTheLastFocusShotCreatedIsTheOne) {
    Load("-", "-");
    // Both shots are in the scene and Focus2 comes later in it, so it is the one that Instance
    // returns.
    EXPECT_EQ(CameraFocus::Instance(), world.Find("Focus2")->GetComponent<CameraFocus>());
    CameraManager* first = CameraManager::Instance();
    world.DestroyNow(first->gameObject());
    EXPECT_EQ(CameraManager::Instance(), nullptr);
    SceneObject& other = world.CreateObject("Other");
    auto* second = other.AddComponent<CameraManager>();
    EXPECT_EQ(CameraManager::Instance(), second);
}

TEST_F(CameraScene, AFocusShotTakesOverAndHandsBack) {
    // OffControls, OnControls -> control during the shot and after it.
    struct Case {
        bool off, on, during, after;
    };
    // During the shot control is on unless OffControls is set; afterwards it equals OnControls,
    // whatever it was before. With both false, the player therefore has control during the shot
    // and loses it at the end.
    for (Case c : {Case{true, true, false, true}, Case{false, true, true, true},
                   Case{true, false, false, false}, Case{false, false, true, false}}) {
        SCOPED_TRACE(testing::Message() << "OffControls " << c.off << " OnControls " << c.on);
        Load(std::string(R"("OffControls": )") + (c.off ? "true" : "false") +
             R"(, "OnControls": )" + (c.on ? "true" : "false"));
        EXPECT_FALSE(shot().gameObject().activeSelf()) << "the rig waits, off, until the shot";
        focus().Focus();
        Step(2);
        EXPECT_TRUE(shot().gameObject().activeSelf());
        // The rig is authored with priority 3. The shot raises it to 11 to win over the orbit
        // camera, and the end drops it to 0.
        EXPECT_EQ(shot().Priority, 11);
        EXPECT_EQ(brain().ActiveVirtualCamera(), &shot());
        EXPECT_EQ(brain().defaultBlend.style, BlendStyle::Linear);
        EXPECT_EQ(controls().CanControl, c.during);
        EXPECT_EQ(UIManager::Instance()->isFocus, c.off);
        EXPECT_EQ(events().starts, 1);

        // FocusTimer is 1 s, and two steps plus 1.05 s make about 1.08 s. That falls in the short
        // gap between setting the end blend and switching off the rig, an order that lets the
        // brain use EaseIn for the way back.
        StepSeconds(1.05f);  // the hold is over: the end blend is set before the rig goes
        EXPECT_EQ(brain().defaultBlend.style, BlendStyle::EaseIn);
        EXPECT_TRUE(shot().gameObject().activeSelf());
        StepSeconds(0.1f);
        EXPECT_FALSE(shot().gameObject().activeSelf());
        EXPECT_EQ(shot().Priority, 0);
        EXPECT_EQ(brain().ActiveVirtualCamera(), manager().MainCamera.get());
        EXPECT_EQ(events().ends, 1);
        EXPECT_EQ(controls().CanControl, c.after);
        EXPECT_TRUE(focus().gameObject().activeSelf()) << "an automatic end leaves it active";

        // FocusEnd after an automatic end repeats the release.
        controls().CanControl = !c.after;
        focus().FocusEnd();
        Step();
        EXPECT_EQ(events().ends, 2);
        EXPECT_EQ(controls().CanControl, c.after);
        // The next case loads the same names, and lookups such as Find("Focus") must not meet the
        // old objects.
        Clear();
    }
}

TEST_F(CameraScene, AManualShotHoldsUntilFocusEndWhichMayDisableIt) {
    for (bool disable : {true, false}) {
        SCOPED_TRACE(testing::Message() << "DisableAtEnd " << disable);
        Load(std::string(R"("EndManually": true, "LookAtPlayer": true, "EndEventDelay": 0.5,
                             "DisableAtEnd": )") +
             (disable ? "true" : "false"));
        focus().Focus();
        // Three times the FocusTimer of 1 s, so it is EndManually that keeps the shot going.
        StepSeconds(3);
        EXPECT_TRUE(shot().gameObject().activeSelf()) << "the rig stays live";
        EXPECT_EQ(brain().ActiveVirtualCamera(), &shot());
        EXPECT_EQ(shot().LookAt.get(), &world.Find("Player")->transform());
        EXPECT_FALSE(controls().CanControl);
        EXPECT_EQ(events().ends, 0);

        focus().FocusEnd();
        Step();
        EXPECT_FALSE(shot().gameObject().activeSelf());
        EXPECT_EQ(events().ends, 0) << "the end event waits EndEventDelay";
        // With the step above this makes about 0.57 s, just past the 0.5 s delay. The rig went off
        // at once; the event and the return of control are checked only now.
        StepSeconds(0.55f);
        EXPECT_EQ(events().ends, 1);
        EXPECT_TRUE(controls().CanControl);
        EXPECT_FALSE(UIManager::Instance()->isFocus);
        EXPECT_EQ(focus().gameObject().activeSelf(), !disable);
        Clear();
    }
}

TEST_F(CameraScene, DeactivatingAShotStopsItWhereItIs) {
    Load("-");
    focus().Focus();
    Step(2);
    focus().gameObject().SetActive(false);
    // Well past the 1 s hold, so a timer that was still running would have ended the shot and
    // counted an end event.
    StepSeconds(2);
    EXPECT_TRUE(shot().gameObject().activeSelf()) << "the rig is left as it was";
    EXPECT_FALSE(controls().CanControl) << "and so is the input";
    EXPECT_EQ(events().ends, 0);
}

TEST_F(CameraScene, SceneEventsNameTheUpdateMethodAndTheBlend) {
    Load("", "", R"(, {"id": "Script", "components": [{"type": "CameraFocus",
      "On_VirtualCameraFocus_End": [
        {"target": "#CameraManager:CameraManager", "call": "ChangeCameraUpdateMode",
         "arg": "ManualUpdate"},
        {"target": "#CameraManager:CameraManager", "call": "BlendModeChange", "arg": "HardIn 3"},
        {"target": "#CameraManager:CameraManager", "call": "CameraRotateTo", "arg": 45}]}]})");
    // This CameraFocus has no rig and is never focused; it only carries the event list, which is
    // invoked directly. The arguments arrive as an enum name, a blend text and a number, and each
    // has to be converted for its call.
    world.Find("Script")->GetComponent<CameraFocus>()->On_VirtualCameraFocus_End.Invoke();
    EXPECT_EQ(brain().updateMethod, CameraBrain::UpdateMethod::ManualUpdate);
    EXPECT_EQ(brain().defaultBlend.style, BlendStyle::HardIn);
    EXPECT_FLOAT_EQ(brain().defaultBlend.time, 3);
    EXPECT_FLOAT_EQ(manager().MainCamera->m_XAxis.Value, 45);
}

}  // namespace
