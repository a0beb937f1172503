// Game controllers: the pad-to-controls mapping, written only as it changes so an idle pad leaves
// the on-screen stick alone, and a world with no pad (or a headless run) unchanged by the system.
#include <gtest/gtest.h>

#include "platform/input/gamepad_input.h"
#include "platform/input/touch_controls.h"
#include "support/test_world.h"

namespace {

class GamepadTest : public TestWorld {
  protected:
    GamepadTest()
        : pads(world.AddSystem<GamepadInput>(true)), controls(world.AddSystem<TouchControls>()) {}
    GamepadInput& pads;
    TouchControls& controls;
};

TEST_F(GamepadTest, SticksAndButtonsMapToTheGameNamesAndOnlyChangesAreWritten) {
    GamepadState s;
    s.leftStick = {0.5f, -1};
    s.rightStick = {-0.25f, 0.75f};
    s.buttons[GamepadState::A] = true;
    s.buttons[GamepadState::B] = true;
    pads.Apply(s, controls);
    Step();
    EXPECT_FLOAT_EQ(controls.GetAxisRaw("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(controls.GetAxisRaw("Vertical"), -1);
    EXPECT_FLOAT_EQ(controls.GetAxisRaw("Mouse X"), -0.25f);
    EXPECT_FLOAT_EQ(controls.GetAxisRaw("Mouse Y"), 0.75f);
    EXPECT_TRUE(controls.GetButtonDown("Jump"));
    EXPECT_TRUE(controls.GetButtonDown("Run"));
    EXPECT_FALSE(controls.GetButton("Attack"));

    // B let go while a shoulder is held: "Run" stays down, no second press.
    s.buttons[GamepadState::B] = false;
    s.buttons[GamepadState::RightShoulder] = true;
    s.buttons[GamepadState::A] = false;
    s.buttons[GamepadState::X] = true;
    s.buttons[GamepadState::Y] = true;
    pads.Apply(s, controls);
    Step();
    EXPECT_TRUE(controls.GetButton("Run"));
    EXPECT_FALSE(controls.GetButtonDown("Run"));
    EXPECT_TRUE(controls.GetButtonUp("Jump"));
    EXPECT_TRUE(controls.GetButtonDown("Attack"));
    EXPECT_TRUE(controls.GetButtonDown("Pee"));

    // The pad lies still: the on-screen stick moves the character and the pad leaves it be.
    controls.SetAxis("Horizontal", 0.7f);
    pads.Apply(s, controls);
    Step();
    EXPECT_FLOAT_EQ(controls.GetAxisRaw("Horizontal"), 0.7f);
}

// No pad attached (a build machine, a container): the system opens nothing and the controls stay
// as the other sources leave them, with or without a display.
TEST_F(GamepadTest, WithNoPadNothingChanges) {
    GamepadInput& desktop = world.AddSystem<GamepadInput>(false);
    controls.SetAxis("Vertical", 0.4f);
    Step(5);
    EXPECT_EQ(pads.connected(), 0);
    EXPECT_EQ(desktop.connected(), 0);
    EXPECT_FLOAT_EQ(controls.GetAxisRaw("Vertical"), 0.4f);
    for (auto name : TouchControls::kButtons) EXPECT_FALSE(controls.GetButton(name));
}

}  // namespace
