// On-screen controls of the HUD: a joystick and buttons on RectTransforms, driven by the UI
// pointer, writing into the touch-controls layer under the game's axis and button names.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/ui_input.h"

class RectTransform;

// A virtual stick. A press inside its rect takes the pointer; the offset from the rect's centre,
// within `radius`, writes the two axes (right and up positive, length at most 1) and moves the
// knob; releasing, or the stick going away mid-press, recentres both.
class OnScreenStick : public Component, public IPointerHandler {
  public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    Ref<RectTransform> knob;  // moved with the stick; the first child's when not given
    float radius = 0;         // reference units of full throw; 0: half the rect's smaller side

    void Start() override;
    void OnDisable() override { Recentre(); }

    void OnPointerDown(vec2 screen) override { Follow(screen); }
    void OnPointerDrag(vec2 screen) override { Follow(screen); }
    void OnPointerUp(vec2) override { Recentre(); }

    vec2 value() const { return value_; }

  private:
    void Follow(vec2 screen);
    void Recentre();
    void Write(vec2 v);
    float RadiusUnits() const;

    vec2 value_{0};
    bool held_ = false;
};

// A virtual button: held while the pointer that pressed it is down.
class OnScreenButton : public Component, public IPointerHandler {
  public:
    std::string button = "Jump";

    void OnDisable() override { Release(); }

    void OnPointerDown(vec2) override;
    void OnPointerUp(vec2) override { Release(); }

    bool held() const { return held_; }

  private:
    void Release();
    bool held_ = false;
};
