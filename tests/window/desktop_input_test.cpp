// The desktop's events in the game: keys drive the touch controls, a drag off the on-screen
// controls turns the camera while a press on them goes to the UI, the first finger is the UI
// pointer, focus changes pause and resume once each, closing quits.
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/touch_controls.h"
#include "platform/ui/ui.h"
#include "platform/window/desktop_input.h"
#include "support/test_world.h"

namespace {

using Kind = DesktopEvent::Kind;

// A Jump button in the bottom-right corner of a 1280 x 720 screen, centred at (1160, 620).
constexpr const char* kHud = R"({"name": "Hud", "objects": [
  {"id": "Canvas", "components": [
     {"type": "Canvas", "referenceResolution": [1280, 720]}, {"type": "RectTransform"}],
   "children": [
     {"id": "Jump", "name": "Jump", "components": [
        {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0],
         "anchoredPosition": [-120, 100], "sizeDelta": [120, 120]},
        {"type": "Image"}, {"type": "Button"}, {"type": "OnScreenButton", "button": "Jump"}]}]}]})";

// Keeps each OnApplicationPause argument in the order it came, so a test can compare the whole
// sequence and notice a repeated pause or resume.
struct PauseProbe : Component {
    std::vector<bool> calls;
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};

class DesktopInputTest : public TestWorld {
  protected:
    void SetUp() override {
        // The screen matches the canvas's reference resolution, so canvas units and pixels agree:
        // the button's centre is 1280 - 120 = 1160 across and 720 - 100 = 620 down.
        world.application().screenWidth = 1280;
        world.application().screenHeight = 720;
        controls = &world.AddSystem<TouchControls>();
        world.AddSystem<UiInput>();
        LoadResult r = LoadSceneString(kHud);
        ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.errors);
        Step();
    }
    void Send(Kind kind, vec2 at = vec2(0), vec2 motion = vec2(0), long long finger = 0) {
        DesktopEvent e;
        e.kind = kind;
        e.position = at;
        e.motion = motion;
        // Set on every event sent here, so each MouseMove in these tests arrives as a move with
        // the left button held.
        e.leftHeld = true;
        e.finger = finger;
        desktop.Handle(world, e);
    }
    void Key(Kind kind, std::string_view key) {
        DesktopEvent e;
        e.kind = kind;
        e.key = key;
        desktop.Handle(world, e);
    }

    DesktopInput desktop;
    TouchControls* controls = nullptr;
    const vec2 jump{1160, 620};
};

TEST_F(DesktopInputTest, KeysDriveTheTouchControlsByTheirNames) {
    Key(Kind::KeyDown, "W");
    Key(Kind::KeyDown, "Space");
    Step();
    EXPECT_FLOAT_EQ(controls->GetAxisRaw("Vertical"), 1);
    EXPECT_TRUE(controls->GetButtonDown("Jump"));
    Key(Kind::KeyUp, "W");
    Step();
    EXPECT_FLOAT_EQ(controls->GetAxisRaw("Vertical"), 0);
}

TEST_F(DesktopInputTest, ADragTurnsTheCameraOnlyWhenItStartsOffTheControls) {
    Send(Kind::MouseDown, {600, 300});
    Send(Kind::MouseMove, {640, 300}, {40, 0});
    Step();
    EXPECT_GT(controls->GetAxisRaw("Mouse X"), 0) << "dragging the scene turns the camera";
    // Ends the first drag and lets a frame pass, so the press on the button below starts as a
    // gesture of its own.
    Send(Kind::MouseUp, {640, 300});
    Step();

    Send(Kind::MouseDown, jump);
    // The 120-unit button reaches 60 to each side of its centre, so a 30-pixel move is still on
    // it.
    Send(Kind::MouseMove, jump + vec2(30, 0), {30, 0});
    Step(2);
    EXPECT_FLOAT_EQ(controls->GetAxisRaw("Mouse X"), 0) << "the button took the press";
    EXPECT_TRUE(controls->GetButton("Jump"));
    Send(Kind::MouseUp, jump);
    Step(2);
    EXPECT_FALSE(controls->GetButton("Jump"));
}

TEST_F(DesktopInputTest, TheFirstFingerIsThePointerUntilItLifts) {
    Send(Kind::FingerDown, jump, vec2(0), 7);
    Send(Kind::FingerDown, {100, 100}, vec2(0), 8);  // a second finger changes nothing
    // Finger 8 lifts while 7 is still down; Jump must stay held, or the wrong finger has released
    // the pointer.
    Send(Kind::FingerUp, {100, 100}, vec2(0), 8);
    Step(2);
    EXPECT_TRUE(controls->GetButton("Jump"));
    Send(Kind::FingerUp, jump, vec2(0), 7);
    Step(2);
    EXPECT_FALSE(controls->GetButton("Jump"));
}

TEST_F(DesktopInputTest, FocusPausesAndResumesOnceEachAndClosingQuits) {
    auto* probe = world.CreateObject("Probe").AddComponent<PauseProbe>();
    // No KeyUp for D is sent in this test, so the zero read at the end can only come from losing
    // focus.
    Key(Kind::KeyDown, "D");
    Step();
    // Each focus event goes out twice in a row, yet the probe must see one pause and one resume.
    for (Kind k : {Kind::FocusLost, Kind::FocusLost, Kind::FocusGained, Kind::FocusGained}) Send(k);
    EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));
    Step();
    EXPECT_FLOAT_EQ(controls->GetAxisRaw("Horizontal"), 0)
        << "a key held while the window lost focus is let go";
    // Checked before Quit is sent, so the flag seen afterwards is known to come from that event
    // and not from the focus changes.
    EXPECT_FALSE(world.application().quitRequested);
    Send(Kind::Quit);
    EXPECT_TRUE(world.application().quitRequested);
}

}  // namespace
