// A HUD display that belongs to characters in the world (an enemy's health bar): it shows while
// the player is near one of them and fades away otherwise, so a bar does not hang on screen for a
// fight a hundred metres off.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Transform;

class ProximityDisplay : public Component {
  public:
    std::vector<Ref<Transform>> Subjects;  // whose display this is; inactive ones are skipped
    float ShowWithin = 40;                 // metres from the player, [> 0]
    float HideBeyond = 45;                 // metres; a margin so the display does not flicker
    float FadeTime = 0.3f;                 // seconds of unscaled time for a full fade, [>= 0]

    void Start() override;
    void Update() override;
    // Whether the display is (or is fading) in.
    bool Showing() const { return showing_; }

  private:
    bool showing_ = false;
    float Nearest() const;
};
