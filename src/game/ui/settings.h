// The settings panel, in the menu and in the pause panel: sound and music volume, camera
// sensitivity and inverted vertical look, kept in the preference store and applied as they
// change (to the listener, the music object tagged "BGM" and the camera manager's orbit rig).
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

class OrbitCamera;
class Slider;
class Text;

class GameSettings : public Component {
  public:
    static constexpr int kDefaultVolume = 100;       // percent
    static constexpr int kDefaultSensitivity = 100;  // percent of the rig's own speeds

    Ref<Slider> SoundSlider;        // 0..1
    Ref<Slider> MusicSlider;        // 0..1
    Ref<Slider> SensitivitySlider;  // 0.25..2, a multiple of the rig's speeds
    Ref<Text> InvertLabel;          // shows "On" or "Off"

    // Reads the stored settings into the sliders and applies them.
    void Start() override;
    // Stores and applies a slider the finger moved.
    void Update() override;

    void ToggleInvert();
    // The stored settings onto the listener, the music and the camera of the loaded scenes.
    static void ApplyStored();

  private:
    void ShowStored();
    static void ApplyToCamera(OrbitCamera& rig, float sensitivity, bool invert);
    int shownSound_ = -1, shownMusic_ = -1, shownSensitivity_ = -1;
};
