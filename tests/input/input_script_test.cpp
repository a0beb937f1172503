// Input scripts: every problem of a file located and reported, and playback on the right frame,
// into the touch controls, the application's pause and the log.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/input/input_script.h"
#include "platform/input/touch_controls.h"
#include "support/test_world.h"

namespace {

// Parses a text that has to be refused and hands back the messages. A text that parses after all
// fails the calling test and is printed, and the list then goes back as the parser left it.
std::vector<std::string> ErrorsOf(const std::string& text) {
    std::vector<std::string> errors;
    EXPECT_FALSE(InputScript::ParseText(text, "run.json", errors)) << text;
    return errors;
}

// One row of the refusal table. The message is checked in two parts, so its wording can change
// around them while the place stays exact.
struct BadScript {
    const char* text;
    const char* located;  // the message's start: file and JSON pointer
    const char* says;     // a part of what it says
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// BadScript. Without it a failing case would be shown as the raw bytes of its three pointers.
void PrintTo(const BadScript& c, std::ostream* os) {
    *os << c.text;
}

class BadScripts : public ::testing::TestWithParam<BadScript> {};

// One mistake must give exactly one message. For example, {"at": 1, "prss": "Jump"} reports the
// unknown key and must not add that the action names nothing.
TEST_P(BadScripts, AreRefusedWithTheFileAndThePlace) {
    const BadScript& c = GetParam();
    auto errors = ErrorsOf(c.text);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" test.
    EXPECT_EQ(errors[0].rfind(c.located, 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
}

// Each row breaks one thing. A missing key is still given a place, the one it would have had, as
// in "/actions/1/at"; when no single key is at fault, as with {"at": 1}, the place is the action
// itself. An action without "at" is an error and doesn't default to 0.
INSTANTIATE_TEST_SUITE_P(
    Files, BadScripts,
    ::testing::Values(
        BadScript{"[1, 2]", "run.json: /: ", "an object"},
        BadScript{"{\"actions\": [ {\"at\": 1,", "run.json: line 1, column ", ""},
        BadScript{"{}", "run.json: /actions: ", "missing"},
        BadScript{R"({"actions": {"at": 1}})", "run.json: /actions: ", "list"},
        BadScript{R"({"actions": [], "speed": 2})", "run.json: /speed: ", "unknown key"},
        BadScript{R"({"actions": [3]})", "run.json: /actions/0: ", "an action is an object"},
        BadScript{R"({"actions": [{"at": 0, "log": "a"}, {"tap": "Jump"}]})",
                  "run.json: /actions/1/at: ", "missing"},
        BadScript{R"({"actions": [{"at": "9", "tap": "Jump"}]})",
                  "run.json: /actions/0/at: ", "number"},
        BadScript{R"({"actions": [{"at": -1, "tap": "Jump"}]})",
                  "run.json: /actions/0/at: ", "0 or more"},
        BadScript{R"({"actions": [{"at": 1, "prss": "Jump"}]})",
                  "run.json: /actions/0/prss: ", "unknown key"},
        BadScript{R"({"actions": [{"at": 1}]})", "run.json: /actions/0: ", "names no action"},
        BadScript{R"({"actions": [{"at": 1, "press": "Run", "tap": "Jump"}]})",
                  "run.json: /actions/0/tap: ", "already has \"press\""},
        BadScript{R"({"actions": [{"at": 1, "press": 4}]})",
                  "run.json: /actions/0/press: ", "control name"},
        BadScript{R"({"actions": [{"at": 1, "click": ""}]})",
                  "run.json: /actions/0/click: ", "scene path"},
        BadScript{R"({"actions": [{"at": 1, "axis": "Vertical"}]})",
                  "run.json: /actions/0/value: ", "missing"},
        BadScript{R"({"actions": [{"at": 1, "axis": "Vertical", "value": 1.5}]})",
                  "run.json: /actions/0/value: ", "outside -1..1"},
        BadScript{R"({"actions": [{"at": 1, "axis": "Vertical", "value": "up"}]})",
                  "run.json: /actions/0/value: ", "number"},
        BadScript{R"({"actions": [{"at": 1, "tap": "Jump", "value": 1}]})",
                  "run.json: /actions/0/value: ", "only an axis action"},
        BadScript{R"({"actions": [{"at": 1, "pause": false}]})",
                  "run.json: /actions/0/pause: ", "must be true"},
        BadScript{R"({"actions": [{"at": 1, "pointerDown": [640]}]})",
                  "run.json: /actions/0/pointerDown: ", "[x, y]"},
        BadScript{R"({"actions": [{"at": 1, "log": 7}]})", "run.json: /actions/0/log: ", "text"}));

// Of the four actions only the first is good. The parser has to go on past a bad action, and its
// messages come in file order: /actions/1, /actions/2, /actions/3.
TEST(InputScriptFile, EveryProblemIsReportedNotJustTheFirst) {
    auto errors = ErrorsOf(R"({"actions": [
        {"at": 1, "tap": "Jump"},
        {"at": "soon", "tap": "Jump"},
        {"at": 2, "tapp": "Jump"},
        {"at": 3, "pointerUp": [1, "2"]}]})");
    // Has to stop the test on a wrong count, because the lines below index the list.
    ASSERT_EQ(errors.size(), 3u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0].rfind("run.json: /actions/1/at: ", 0), 0u);
    EXPECT_EQ(errors[1].rfind("run.json: /actions/2/tapp: ", 0), 0u);
    EXPECT_EQ(errors[2].rfind("run.json: /actions/3/pointerUp: ", 0), 0u);
}

// The sort by time has to be stable. Attack is pressed and released at 0.5 s, as file entries 1
// and 3; swapped, the release would come with nothing held and the button would then stay down.
TEST(InputScriptFile, ActionsRunByTimeAndKeepTheFileOrderAtTheSameTime) {
    std::vector<std::string> errors;
    auto s = InputScript::ParseText(R"({"actions": [
        {"at": 2, "log": "late"},
        {"at": 0.5, "press": "Attack"},
        {"at": 1, "axis": "Vertical", "value": -0.5},
        {"at": 0.5, "release": "Attack"},
        {"at": 1.5, "pointerMove": [12.5, 40]}]})",
                                    "run.json", errors);
    ASSERT_TRUE(s) << ::testing::PrintToString(errors);
    ASSERT_EQ(s->actions.size(), 5u);
    std::vector<std::string> order;
    // The place recorded at parsing still names the file position after sorting, so it shows where
    // each action came from. Playback messages name their action the same way.
    for (auto& a : s->actions) order.push_back(a.where);
    EXPECT_EQ(order, (std::vector<std::string>{"/actions/1", "/actions/3", "/actions/2",
                                               "/actions/4", "/actions/0"}));
    // These indexes count in time order: slot 2 is the axis action at 1 s, slot 3 the pointer move
    // at 1.5 s, which is the file's last entry.
    EXPECT_EQ(s->actions[2].kind, ScriptAction::Kind::Axis);
    // Exact comparison works because -0.5, 12.5 and 40 have exact binary forms.
    EXPECT_EQ(s->actions[2].value, -0.5f);
    EXPECT_EQ(s->actions[3].point, vec2(12.5f, 40));
}

TEST(InputScriptFile, AMissingFileIsNamed) {
    std::vector<std::string> errors;
    EXPECT_FALSE(InputScript::Load("/no/such/run.json", errors));
    ASSERT_EQ(errors.size(), 1u);
    // The part in brackets is the system's own text for a file that does not exist, so the reason
    // for the failure has to be passed through and not just the path.
    EXPECT_EQ(errors[0],
              "/no/such/run.json: cannot open the input script (cannot open the file: No such "
              "file or directory)");
}

// Notes what the game would see in its Update, and the pauses it is told of.
class InputWatcher : public Component {
  public:
    // Every entry ends in the frame number, so comparing the whole list checks what happened,
    // when, and that nothing else did.
    std::vector<std::string> seen;
    void Update() override {
        TouchControls* in = TouchControls::Current();
        // The fixture always creates the watcher, also in the test that runs without touch
        // controls, so having no layer is a normal case here.
        if (!in) return;
        const auto f = std::to_string(Time::frameCount());
        // Within one frame entries follow the order of these checks, not the order of the script:
        // Attack, then Jump, then the axis.
        if (in->GetButtonDown("Attack")) seen.push_back("attack down " + f);
        if (in->GetButtonUp("Attack")) seen.push_back("attack up " + f);
        if (in->GetButtonDown("Jump")) seen.push_back("jump down " + f);
        if (in->GetButtonUp("Jump")) seen.push_back("jump up " + f);
        // Only changes are noted, starting from rest at 0, so an axis that is held adds one entry
        // and not one per frame.
        if (in->GetAxisRaw("Vertical") != lastVertical) {
            lastVertical = in->GetAxisRaw("Vertical");
            // The format call writes 1 as "1", where std::to_string would give "1.000000" and
            // break the expected texts.
            seen.push_back("vertical " + fmt::format("{}", lastVertical) + " " + f);
        }
    }
    void OnApplicationPause(bool paused) override {
        seen.push_back(std::string(paused ? "pause " : "resume ") +
                       std::to_string(Time::frameCount()));
    }
    float lastVertical = 0;
};

class ScriptPlayback : public TestWorld {
  protected:
    // The app's order: the script first in the input phase, then the layers it writes into.
    InputScriptPlayer& Play(const std::string& text) {
        std::vector<std::string> errors;
        auto s = InputScript::ParseText(text, "run.json", errors);
        EXPECT_TRUE(s) << ::testing::PrintToString(errors);
        auto& player = world.AddSystem<InputScriptPlayer>(std::move(*s));
        // Writes to this layer show from its next input phase. With the player added first, an
        // action is seen in the frame it runs; the other way round, every expected frame number
        // would be one later.
        world.AddSystem<TouchControls>();
        return player;
    }
    // Initialised after the TestWorld base, so the world already exists, and before the test body,
    // so the watcher is there from the first frame.
    InputWatcher& watcher = *world.CreateObject("Watcher").AddComponent<InputWatcher>();
};

// The actions are listed out of time order on purpose. The tap presses and releases at once, but
// the layer shows one edge per frame, so Jump goes down on frame 60 and up on frame 61.
TEST_F(ScriptPlayback, ActionsReachTheGameOnTheFrameTheirTimeComes) {
    auto& player = Play(R"({"actions": [
        {"at": 0.5, "press": "Attack"},
        {"at": 0.55, "release": "Attack"},
        {"at": 1, "tap": "Jump"},
        {"at": 0.25, "axis": "Vertical", "value": 1},
        {"at": 1.5, "axis": "Vertical", "value": 0},
        {"at": 0, "log": "script started"},
        {"at": 2, "log": "two seconds in"}]})");
    // An action at 0 runs in the very first step, which is frame 1.
    Step();
    EXPECT_TRUE(log.Has("script started"));
    StepSeconds(2.0f - 1.0f / 60);  // to frame 120, where 2.0 s have passed
    EXPECT_TRUE(log.Has("two seconds in"));
    EXPECT_TRUE(player.finished());
    // At 1/60 s a frame: 0.25 s is frame 15, 0.5 s frame 30, 0.55 s frame 33, 1 s frame 60.
    EXPECT_EQ(watcher.seen,
              (std::vector<std::string>{"vertical 1 15", "attack down 30", "attack up 33",
                                        "jump down 60", "jump up 61", "vertical 0 90"}));
}

// At 1/60 s a frame, 0.1 s is frame 6 and 0.2 s is frame 12. The script's clock has to keep
// running after the pause, or the resume would never come.
TEST_F(ScriptPlayback, PauseAndResumeReachComponents) {
    Play(R"({"actions": [{"at": 0.1, "pause": true}, {"at": 0.2, "resume": true}]})");
    StepSeconds(0.5f);
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"pause 6", "resume 12"}));
}

TEST_F(ScriptPlayback, AClickOnAMissingOrInactiveObjectIsLoggedAndTheScriptGoesOn) {
    SceneObject& menu = world.CreateObject("Menu");
    SceneObject& button = world.CreateObject("Play", nullptr, &menu.transform());
    // The object can still be found by its path while inactive, which is why the two clicks give
    // different messages.
    button.SetActive(false);
    Play(R"({"actions": [
        {"at": 0, "click": "Menu/Quit"},
        {"at": 0, "click": "Menu/Play"},
        {"at": 0, "press": "Attack"}]})");
    Step();
    EXPECT_TRUE(log.Has("run.json: /actions/0/click: no object at 'Menu/Quit'"));
    EXPECT_TRUE(
        log.Has("run.json: /actions/1/click: 'Menu/Play' is inactive; it cannot be clicked"));
    // All three actions are due at 0, and the press still lands in frame 1 after two failed
    // clicks: a failure neither ends the script nor delays what follows.
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"attack down 1"}));
}

// Sets up the player by hand because Play would add the touch controls this test needs to be
// absent.
TEST_F(ScriptPlayback, WithoutTouchControlsAPressIsLogged) {
    std::vector<std::string> errors;
    auto s =
        InputScript::ParseText(R"({"actions": [{"at": 0, "tap": "Jump"}]})", "run.json", errors);
    // Has to stop the test on failure, since the next line moves the script out of the result.
    ASSERT_TRUE(s);
    world.AddSystem<InputScriptPlayer>(std::move(*s));
    Step();
    EXPECT_TRUE(log.Contains("run.json: /actions/0/tap: there are no touch controls"));
}

}  // namespace
