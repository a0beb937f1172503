// The touch-controls layer: named axes and buttons that the game reads once per frame. On-screen
// sticks and buttons, the desktop keyboard, the input script and the bot write into it; the frame's
// input phase turns what they wrote into this frame's values and edges.
//
//   TouchControls* in = TouchControls::Current();
//   const float h = in->GetAxisRaw("Horizontal");
//   if (in->GetButtonDown("Attack")) ...
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/world.h"

// One key of the desktop mapping. `axisValue` 0 makes the key a button; +1 or -1 pushes the
// axis `control` that way while the key is held (opposite keys held together cancel out).
struct KeyBinding {
    std::string_view key;      // the window layer's key name, case-insensitive ("W", "Left Shift")
    std::string_view control;  // the axis or button it drives
    float axisValue = 0;
};

// The desktop mapping: WASD steer, Space jumps, J attacks, either Shift toggles running, P pees.
// A mouse drag (TouchControls::MouseDrag) turns the camera through "Mouse X" and "Mouse Y".
inline constexpr KeyBinding kDesktopKeys[] = {
    {"W", "Vertical", 1},     {"S", "Vertical", -1},     {"D", "Horizontal", 1},
    {"A", "Horizontal", -1},  {"Space", "Jump", 0},      {"J", "Attack", 0},
    {"Left Shift", "Run", 0}, {"Right Shift", "Run", 0}, {"P", "Pee", 0},
};

class TouchControls : public EngineSystem {
  public:
    // The game's own names; any other name works too and is created on first write.
    static constexpr std::string_view kAxes[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
    static constexpr std::string_view kButtons[] = {"Jump", "Attack", "Run", "Pee"};

    TouchControls();

    // The current world's touch controls; nullptr when the world has none.
    static TouchControls* Current();

    // Reading, as of this frame's input phase. Unknown names read 0 and false.
    float GetAxisRaw(std::string_view name) const;    // -1..1, exactly what was written
    float GetAxis(std::string_view name) const;       // the raw value, approached at a rate
    bool GetButton(std::string_view name) const;      // held
    bool GetButtonDown(std::string_view name) const;  // pressed this frame
    bool GetButtonUp(std::string_view name) const;    // released this frame

    // Writing, by input sources, at any time; seen at the next input phase.
    void SetAxis(std::string_view name, float value);  // clamped to -1..1; held until set again
    // Adds to the axis for the next input phase only (mouse and touch-pad deltas).
    void AddAxisDelta(std::string_view name, float delta);
    void PressButton(std::string_view name);
    void ReleaseButton(std::string_view name);

    // How fast GetAxis follows the raw value, in units per second of unscaled time; 0 or less
    // makes GetAxis the raw value. Reversing direction starts again from 0, as a stick does.
    float defaultAxisSensitivity = 3;
    void SetAxisSensitivity(std::string_view name, float perSecond);

    // The desktop keyboard and mouse, called by the window layer. KeyDown/KeyUp return whether
    // the key is bound; a key already down (auto-repeat) changes nothing.
    bool KeyDown(std::string_view keyName);
    bool KeyUp(std::string_view keyName);
    // Whether a key of the mapping is down right now (a key it does not bind reads false).
    bool KeyHeld(std::string_view keyName) const;
    // A drag of the mouse by `pixels` (screen pixels, y down): right and up turn positive.
    void MouseDrag(vec2 pixels);
    float mouseAxisPerPixel = 0.1f;
    // Replaces the key mapping (kDesktopKeys by default); held keys are let go first.
    void SetKeyBindings(std::span<const KeyBinding> bindings);

    // Turns what the sources wrote into this frame's values and edges.
    void SampleInput() override;
    // Losing focus loses the keys' release events too: every held key is let go.
    void ApplicationPause(bool paused) override;

  private:
    struct Axis {
        std::string name;
        float source = 0;  // as written by SetAxis
        float delta = 0;   // AddAxisDelta since the last input phase
        float raw = 0;
        float smoothed = 0;
        float sensitivity = -1;  // below 0: defaultAxisSensitivity
    };
    struct Button {
        std::string name;
        bool sourceHeld = false;  // as pressed or released by the sources
        int queued = 0;           // edges written but not yet shown, alternating from `held`
        bool held = false;
        bool down = false;
        bool up = false;
    };
    struct Key {
        std::string key;
        std::string control;
        float axisValue;
        bool held = false;
    };

    const Axis* FindAxis(std::string_view name) const;
    const Button* FindButton(std::string_view name) const;
    Axis& AxisNamed(std::string_view name);
    Button& ButtonNamed(std::string_view name);
    void ApplyKeys(const std::string& control, bool isAxis);

    std::vector<Axis> axes_;
    std::vector<Button> buttons_;
    std::vector<Key> keys_;
};
