// SDL game controllers polled once per frame in the input phase.
#include "platform/input/gamepad_input.h"

#include <SDL.h>

#include <cmath>

#include "platform/core/log.h"
#include "platform/input/touch_controls.h"

namespace {

// Merges up to kMaxPads controllers into one state and passes its changes to the touch controls.
// SampleInput sets the order: SDL refreshes its data, Detect closes and opens pads, Read combines
// them, and Apply compares the result with last_. Detect has to come before Read, so that a pad
// pulled out with a button down no longer counts and Apply sends the release.
SDL_GameController* Pad(void* p) {
    return static_cast<SDL_GameController*>(p);
}

// SDL's range is lopsided, -32768 to 32767, so full negative travel divides to slightly below -1
// and is cut back to -1.
float AxisValue(SDL_GameController* c, SDL_GameControllerAxis a) {
    return std::max(-1.0f, SDL_GameControllerGetAxis(c, a) / 32767.0f);
}

// The stick pushed further wins; two pads do not add up to more than one.
vec2 Stronger(vec2 a, vec2 b) {
    return glm::dot(b, b) > glm::dot(a, a) ? b : a;
}

// Read indexes this table with GamepadState::Button values, so the order here must follow that
// enum.
constexpr SDL_GameControllerButton kSdlButtons[GamepadState::kButtonCount] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
};

}  // namespace

GamepadInput::GamepadInput(bool headless) {
    // SDL instance ids start at 0, so -1 marks a slot with no pad.
    ids_.fill(-1);
    if (headless) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Info("No game controllers: {}", SDL_GetError());
        return;
    }
    active_ = true;
}

GamepadInput::~GamepadInput() {
    Shutdown();
}

int GamepadInput::connected() const {
    int n = 0;
    for (void* p : pads_) n += p != nullptr;
    return n;
}

// Runs at most once per successful start: active_ guards it, so the destructor may call it again
// after an explicit shutdown. Pads are closed before the subsystem that owns them goes down.
void GamepadInput::Shutdown() {
    if (!active_) return;
    for (int i = 0; i < kMaxPads; ++i)
        if (pads_[i]) {
            SDL_GameControllerClose(Pad(pads_[i]));
            pads_[i] = nullptr;
            ids_[i] = -1;
        }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    active_ = false;
}

void GamepadInput::Detect() {
    // Pads pulled out are closed; their slot is free for the next one.
    for (int i = 0; i < kMaxPads; ++i)
        if (pads_[i] && !SDL_GameControllerGetAttached(Pad(pads_[i]))) {
            // The name is read before the close, which makes the controller pointer invalid.
            Log::Info("Game controller '{}' disconnected", SDL_GameControllerName(Pad(pads_[i])));
            SDL_GameControllerClose(Pad(pads_[i]));
            pads_[i] = nullptr;
            ids_[i] = -1;
        }
    const int devices = SDL_NumJoysticks();
    for (int d = 0; d < devices; ++d) {
        if (!SDL_IsGameController(d)) continue;
        // The index d shifts as devices come and go, while the instance id stays with a device as
        // long as it is attached, so open pads are recognised by id.
        const int32_t id = SDL_JoystickGetDeviceInstanceID(d);
        bool open = false;
        int free = -1;
        for (int i = 0; i < kMaxPads; ++i) {
            open = open || (pads_[i] && ids_[i] == id);
            if (!pads_[i] && free < 0) free = i;
        }
        // With all slots taken a further pad is passed over, and gets another chance on a later
        // call once a slot is free. A failed open also leaves its slot empty and is tried again.
        if (open || free < 0) continue;
        if (SDL_GameController* c = SDL_GameControllerOpen(d)) {
            pads_[free] = c;
            ids_[free] = id;
            Log::Info("Game controller '{}' connected", SDL_GameControllerName(c));
        }
    }
}

vec2 GamepadInput::DeadZoned(vec2 v) const {
    const float len = glm::length(v);
    // With a dead zone of 0.15, a length of 0.575 gives 0.425 / 0.85 = 0.5. This early return also
    // keeps a zero vector from reaching the division by len.
    if (len <= deadZone) return vec2(0);
    // Rescaled so the first travel past the dead zone starts from 0, and capped at full throw.
    const float scaled = std::min(1.0f, (len - deadZone) / (1 - deadZone));
    return v / len * scaled;
}

GamepadState GamepadInput::Read() const {
    GamepadState s;
    for (void* p : pads_) {
        if (!p) continue;
        SDL_GameController* c = Pad(p);
        // SDL's stick y runs down; the game's up is positive.
        s.leftStick = Stronger(s.leftStick, DeadZoned({AxisValue(c, SDL_CONTROLLER_AXIS_LEFTX),
                                                       -AxisValue(c, SDL_CONTROLLER_AXIS_LEFTY)}));
        s.rightStick =
            Stronger(s.rightStick, DeadZoned({AxisValue(c, SDL_CONTROLLER_AXIS_RIGHTX),
                                              -AxisValue(c, SDL_CONTROLLER_AXIS_RIGHTY)}));
        for (int b = 0; b < GamepadState::kButtonCount; ++b)
            s.buttons[b] = s.buttons[b] || SDL_GameControllerGetButton(c, kSdlButtons[b]) != 0;
    }
    return s;
}

void GamepadInput::SampleInput() {
    if (!active_) return;
    SDL_GameControllerUpdate();
    Detect();
    TouchControls* controls = TouchControls::Current();
    // last_ stays as it was while there are no controls, so a change made meanwhile is still sent
    // once they exist.
    if (!controls) return;
    Apply(Read(), *controls);
}

void GamepadInput::Apply(const GamepadState& s, TouchControls& controls) {
    auto axis = [&](float now, float before, std::string_view name) {
        if (now != before) controls.SetAxis(name, now);
    };
    // Letting go of a stick is a change too, so a single 0 is written to centre the axis.
    axis(s.leftStick.x, last_.leftStick.x, "Horizontal");
    axis(s.leftStick.y, last_.leftStick.y, "Vertical");
    axis(s.rightStick.x, last_.rightStick.x, "Mouse X");
    axis(s.rightStick.y, last_.rightStick.y, "Mouse Y");
    // Several pad buttons share "Run": it is held while any of them is.
    auto held = [](const GamepadState& st, std::string_view control) {
        for (const GamepadBinding& b : kGamepadButtons)
            if (b.control == control && st.buttons[b.button]) return true;
        return false;
    };
    // Works per control rather than per pad button: going from B to a shoulder without a gap keeps
    // "Run" held, with no release or second press in between.
    for (std::string_view control : TouchControls::kButtons) {
        const bool now = held(s, control), before = held(last_, control);
        if (now && !before) controls.PressButton(control);
        if (!now && before) controls.ReleaseButton(control);
    }
    last_ = s;
}
