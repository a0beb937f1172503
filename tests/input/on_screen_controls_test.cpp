// The HUD's on-screen stick and buttons under a finger: presses through the UI pointer become
// axes and buttons of the touch-controls layer, on a canvas scaled to twice its reference size.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/on_screen_controls.h"
#include "platform/input/touch_controls.h"
#include "platform/ui/ui.h"
#include "support/test_world.h"

namespace {

// Reference 640 x 360 on a 1280 x 720 screen: one unit is two pixels. The stick's centre is at
// pixel (200, 520) and its full throw (half its 100-unit side) is 100 pixels.
constexpr const char* kHud = R"({"name": "Hud", "objects": [
  {"id": "Canvas", "components": [
     {"type": "Canvas", "referenceResolution": [640, 360]}, {"type": "RectTransform"}],
   "children": [
     {"id": "Joystick", "name": "Joystick", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
         "anchoredPosition": [100, 100], "sizeDelta": [100, 100]},
        {"type": "Image"}, {"type": "OnScreenStick"}],
      "children": [{"id": "Knob", "name": "Knob", "components": [
        {"type": "RectTransform", "sizeDelta": [40, 40]}, {"type": "Image"}]}]},
     {"id": "Jump", "name": "Jump", "components": [
        {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0],
         "anchoredPosition": [-100, 100], "sizeDelta": [80, 80]},
        {"type": "Image"}, {"type": "Button"}, {"type": "OnScreenButton", "button": "Jump"}]}]}]})";

class OnScreenControlsTest : public TestWorld {
  protected:
    void SetUp() override {
        world.application().screenWidth = 1280;
        world.application().screenHeight = 720;
        controls = &world.AddSystem<TouchControls>();
        pointer = &world.AddSystem<UiInput>();
        LoadResult r = LoadSceneString(kHud);
        ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.errors);
        stickObject = world.Find("Canvas/Joystick");
        stick = stickObject->GetComponent<OnScreenStick>();
        knob = world.Find("Canvas/Joystick/Knob")->GetComponent<RectTransform>();
        Step();
    }
    // Pointer events are handled in the next input phase and the layer shows what they wrote
    // one phase later.
    vec2 Axes() {
        Step(2);
        return {controls->GetAxisRaw("Horizontal"), controls->GetAxisRaw("Vertical")};
    }

    TouchControls* controls = nullptr;
    UiInput* pointer = nullptr;
    SceneObject* stickObject = nullptr;
    OnScreenStick* stick = nullptr;
    RectTransform* knob = nullptr;
    const vec2 centre{200, 520};
};

TEST_F(OnScreenControlsTest, StickOffsetWithinItsRadiusWritesTheAxesAndMovesTheKnob) {
    const struct {
        vec2 pixels;  // from the centre, screen y down
        vec2 axes;    // right and up positive, length at most 1
    } path[] = {
        {{50, 0}, {0.5f, 0}},
        {{0, -30}, {0, 0.3f}},
        {{0, 400}, {0, -1}},
        {{300, -300}, {std::sqrt(0.5f), std::sqrt(0.5f)}},
    };
    pointer->PointerDown(centre + path[0].pixels);
    for (size_t i = 0; i < std::size(path); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) pointer->PointerMove(centre + path[i].pixels);
        const vec2 a = Axes();
        EXPECT_NEAR(a.x, path[i].axes.x, 1e-4f);
        EXPECT_NEAR(a.y, path[i].axes.y, 1e-4f);
        // The knob follows in reference units: 50 of them at full throw.
        EXPECT_NEAR(knob->anchoredPosition.x, path[i].axes.x * 50, 1e-3f);
        EXPECT_NEAR(knob->anchoredPosition.y, path[i].axes.y * 50, 1e-3f);
    }
    pointer->PointerUp(centre + vec2(300, -300));
    EXPECT_EQ(Axes(), vec2(0));
    EXPECT_EQ(knob->anchoredPosition, vec2(0));
}

TEST_F(OnScreenControlsTest, StickIgnoresPressesOutsideAndRecentresWhenHiddenMidPress) {
    pointer->PointerDown(centre + vec2(120, 0));  // beside the stick's rect
    pointer->PointerMove(centre + vec2(20, 0));
    EXPECT_EQ(Axes(), vec2(0));
    pointer->PointerUp(centre);
    Step();

    pointer->PointerDown(centre + vec2(-100, 0));
    EXPECT_NEAR(Axes().x, -1, 1e-4f);
    stickObject->SetActive(false);  // the HUD hides it while a finger is on it
    EXPECT_EQ(Axes(), vec2(0));
}

TEST_F(OnScreenControlsTest, ButtonIsHeldFromPressToRelease) {
    const vec2 jump(1280 - 200, 720 - 200);
    pointer->PointerDown(jump);
    Step(2);
    EXPECT_TRUE(controls->GetButtonDown("Jump"));
    Step();
    EXPECT_TRUE(controls->GetButton("Jump"));
    EXPECT_FALSE(controls->GetButtonDown("Jump"));
    pointer->PointerUp(jump + vec2(500, 0));  // slid off: still a release
    Step(2);
    EXPECT_TRUE(controls->GetButtonUp("Jump"));
    EXPECT_FALSE(controls->GetButton("Jump"));
}

}  // namespace
