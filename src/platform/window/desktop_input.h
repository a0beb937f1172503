// The desktop's events as the game takes them: keys into the touch controls, a left-button drag
// off the on-screen controls into the camera's "Mouse X"/"Mouse Y", mouse and the first finger
// into the UI pointer, focus into application pause, closing into quit. The window reads SDL's
// events into DesktopEvents; this part knows nothing of SDL.
#pragma once

#include <string_view>

#include "platform/core/math.h"

class World;

struct DesktopEvent {
    enum class Kind {
        Quit,
        FocusLost,
        FocusGained,
        KeyDown,
        KeyUp,
        MouseDown,  // left button
        MouseMove,
        MouseUp,
        FingerDown,
        FingerMove,
        FingerUp,
    };
    Kind kind = Kind::Quit;
    std::string_view key;   // the key's name ("W", "Left Shift") for key events
    vec2 position{0};       // window pixels, origin top-left, y down
    vec2 motion{0};         // pixels moved since the last mouse event
    bool leftHeld = false;  // mouse moves: the left button is down
    long long finger = 0;   // finger events: which touch
};

class DesktopInput {
  public:
    void Handle(World& world, const DesktopEvent& e);
    bool paused() const { return paused_; }

  private:
    bool paused_ = false;      // pause and resume are sent once per change
    bool cameraDrag_ = false;  // the left button went down off the on-screen controls
    long long finger_ = -1;    // the touch that drives the UI pointer, -1 for none
};
