// Game controllers through SDL: the left stick steers ("Horizontal"/"Vertical"), the right stick
// turns the camera ("Mouse X"/"Mouse Y"), A jumps, X attacks, B or a shoulder toggles running and
// Y pees. Controllers are opened as they are attached and closed as they go.
//
// Add it before TouchControls, so what a pad writes is seen in the same frame. A headless run
// never opens a device, so a pad left on the machine cannot change a scripted run.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/core/world.h"

class TouchControls;

// What the pads hold this frame, all attached pads together (the strongest stick wins).
struct GamepadState {
    enum Button { A, B, X, Y, LeftShoulder, RightShoulder, kButtonCount };
    vec2 leftStick{0};   // -1..1, right and up positive
    vec2 rightStick{0};  // -1..1, right and up positive
    std::array<bool, kButtonCount> buttons{};
};

// Which touch-control button each pad button presses.
struct GamepadBinding {
    GamepadState::Button button;
    std::string_view control;
};
inline constexpr GamepadBinding kGamepadButtons[] = {
    {GamepadState::A, "Jump"},
    {GamepadState::X, "Attack"},
    {GamepadState::B, "Run"},
    {GamepadState::LeftShoulder, "Run"},
    {GamepadState::RightShoulder, "Run"},
    {GamepadState::Y, "Pee"},
};

class GamepadInput : public EngineSystem {
  public:
    static constexpr int kMaxPads = 4;

    // `headless`: no device is ever opened and the system does nothing.
    explicit GamepadInput(bool headless);
    ~GamepadInput() override;
    GamepadInput(const GamepadInput&) = delete;
    GamepadInput& operator=(const GamepadInput&) = delete;

    // Stick travel below this reads as centred (worn sticks rest a little off centre).
    float deadZone = 0.15f;

    int connected() const;  // pads open right now

    void SampleInput() override;
    void Shutdown() override;

    // Writes `state` into `controls`, but only what changed since the last call: a pad lying
    // idle leaves the on-screen stick and the keyboard alone.
    void Apply(const GamepadState& state, TouchControls& controls);

  private:
    void Detect();
    GamepadState Read() const;
    vec2 DeadZoned(vec2 v) const;

    bool active_ = false;                  // the SDL controller subsystem is up
    std::array<void*, kMaxPads> pads_{};   // SDL_GameController*, kept opaque here
    std::array<int32_t, kMaxPads> ids_{};  // joystick instance ids of the open pads
    GamepadState last_;
};
