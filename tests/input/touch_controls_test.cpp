// The touch-controls layer: one edge per frame, taps never lost, axes clamped and smoothed on
// unscaled time, and the desktop key mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/input/touch_controls.h"
#include "support/test_world.h"

namespace {

class TouchControlsTest : public TestWorld {
  protected:
    TouchControlsTest() : in(world.AddSystem<TouchControls>()) {}
    TouchControls& in;
};

// Per frame: what the sources do before it ("p" press, "r" release, in order), then what the
// game reads in it ("H" held, "D" pressed this frame, "U" released this frame).
struct EdgeCase {
    const char* name;
    std::vector<std::string> events;
    std::vector<std::string> seen;
};

class ButtonEdges : public TouchControlsTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(ButtonEdges, OneEdgePerFrameAndNoTapIsLost) {
    const EdgeCase& c = GetParam();
    ASSERT_EQ(c.events.size(), c.seen.size());
    for (size_t f = 0; f < c.events.size(); ++f) {
        for (char e : c.events[f]) e == 'p' ? in.PressButton("Jump") : in.ReleaseButton("Jump");
        Step();
        std::string seen;
        if (in.GetButton("Jump")) seen += 'H';
        if (in.GetButtonDown("Jump")) seen += 'D';
        if (in.GetButtonUp("Jump")) seen += 'U';
        EXPECT_EQ(seen, c.seen[f]) << c.name << ", frame " << f + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ButtonEdges,
    ::testing::Values(
        EdgeCase{"press, hold, release", {"p", "", "", "r", ""}, {"HD", "H", "H", "U", ""}},
        EdgeCase{"tap between two frames", {"pr", "", ""}, {"HD", "U", ""}},
        EdgeCase{"two taps between two frames", {"prpr", "", "", ""}, {"HD", "U", "HD", "U"}},
        EdgeCase{"press again while held", {"p", "p", "pp"}, {"HD", "H", "H"}},
        EdgeCase{"release with nothing held", {"r", "rr"}, {"", ""}},
        EdgeCase{
            "release and press again in one frame", {"p", "rp", "", ""}, {"HD", "U", "HD", "H"}}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(TouchControlsTest, WritesAreSeenFromTheNextInputPhaseAndUnknownNamesReadNothing) {
    in.PressButton("Attack");
    in.SetAxis("Horizontal", 0.5f);
    EXPECT_FALSE(in.GetButton("Attack"));
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 0);
    Step();
    EXPECT_TRUE(in.GetButtonDown("Attack"));
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 0.5f);

    EXPECT_FALSE(in.GetButton("NoSuchButton"));
    EXPECT_EQ(in.GetAxis("NoSuchAxis"), 0);
    // Names beyond the game's own are made on first write.
    in.PressButton("Fire");
    Step();
    EXPECT_TRUE(in.GetButtonDown("Fire"));
    EXPECT_EQ(TouchControls::Current(), &in);
}

TEST_F(TouchControlsTest, AxesAreClampedAndAtRestOnNaN) {
    const std::pair<float, float> cases[] = {
        {2.0f, 1.0f}, {-3.0f, -1.0f}, {0.25f, 0.25f}, {-1.0f, -1.0f}, {NAN, 0.0f}};
    for (auto [written, read] : cases) {
        in.SetAxis("Vertical", written);
        Step();
        EXPECT_EQ(in.GetAxisRaw("Vertical"), read) << "written " << written;
    }
}

TEST_F(TouchControlsTest, GetAxisFollowsTheRawValueAtItsRateOfUnscaledTime) {
    in.SetAxis("Vertical", 1);
    Time::SetTimeScale(0);  // a paused game still eases its sticks
    Step(10);
    EXPECT_EQ(in.GetAxisRaw("Vertical"), 1);
    EXPECT_NEAR(in.GetAxis("Vertical"), 0.5f, 1e-4);  // 3 per second for 1/6 s
    Step(10);
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 1);

    // Reversing starts from zero instead of sweeping back through the old side.
    in.SetAxis("Vertical", -1);
    Step();
    EXPECT_NEAR(in.GetAxis("Vertical"), -0.05f, 1e-4);

    in.SetAxisSensitivity("Horizontal", 0);
    in.SetAxis("Horizontal", 0.7f);
    Step();
    EXPECT_EQ(in.GetAxis("Horizontal"), 0.7f);
}

TEST_F(TouchControlsTest, MouseDragsLastOneFrameAndAddUp) {
    in.MouseDrag({4, -2});
    in.MouseDrag({3, 0});
    Step();
    EXPECT_NEAR(in.GetAxisRaw("Mouse X"), 0.7f, 1e-5);
    EXPECT_NEAR(in.GetAxisRaw("Mouse Y"), 0.2f, 1e-5);  // screen y is down: up is positive
    Step();
    EXPECT_EQ(in.GetAxisRaw("Mouse X"), 0);
    EXPECT_EQ(in.GetAxisRaw("Mouse Y"), 0);
}

TEST_F(TouchControlsTest, DesktopKeysDriveTheGameNames) {
    EXPECT_TRUE(in.KeyDown("W"));
    Step();
    EXPECT_EQ(in.GetAxisRaw("Vertical"), 1);
    in.KeyDown("s");  // names are case-insensitive; opposite keys cancel
    Step();
    EXPECT_EQ(in.GetAxisRaw("Vertical"), 0);
    in.KeyUp("W");
    Step();
    EXPECT_EQ(in.GetAxisRaw("Vertical"), -1);

    const std::pair<const char*, const char*> buttons[] = {
        {"Space", "Jump"}, {"J", "Attack"}, {"Left Shift", "Run"}, {"P", "Pee"}};
    for (auto [key, button] : buttons) {
        in.KeyDown(key);
        Step();
        EXPECT_TRUE(in.GetButtonDown(button)) << key;
    }
    // Auto-repeat is not a second press; the other Shift keeps Run held when one goes.
    in.KeyDown("Space");
    in.KeyDown("Right Shift");
    in.KeyUp("Left Shift");
    Step();
    EXPECT_FALSE(in.GetButtonDown("Jump"));
    EXPECT_TRUE(in.GetButton("Run"));
    EXPECT_FALSE(in.GetButtonUp("Run"));

    EXPECT_FALSE(in.KeyDown("F13"));

    // Focus lost: every held key is let go, since its release will never come.
    world.ApplicationPause(true);
    Step();
    EXPECT_TRUE(in.GetButtonUp("Jump"));
    EXPECT_TRUE(in.GetButtonUp("Run"));
    EXPECT_EQ(in.GetAxisRaw("Vertical"), 0);
}

}  // namespace
