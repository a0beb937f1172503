// The hit flash: every material of a model pulses toward the hit colour and glows with it for a
// moment, easing back to its own colours.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

class Material;
class Renderer;
class TimedSequence;

class ShaderEffect : public Component {
  public:
    static constexpr float kFlashSeconds = 0.15f;  // scaled time

    Color HitColor{1, 0, 0, 1};
    std::vector<Ref<Renderer>> children;         // the renderers found under the effect's object
    std::vector<std::shared_ptr<Material>> mat;  // their material instances, in renderer order

    // Makes the frame of a flash ahead, so the first hit makes nothing.
    void Awake() override;
    void OnEnable() override { Init(); }
    // A flash cut short by deactivation still gives the colours back.
    void OnDisable() override;
    // Starts the flash; a flash started during another lasts its own full time.
    void DamageEffect();
    // Collects the renderers and their materials again.
    void Init();

    bool flashing() const { return flashes_ > 0; }

  private:
    TimedSequence Flash();
    void TakeRestColors();
    void RestoreColors();

    struct Rest {
        Color color, baseColor, emission;
    };
    std::vector<Rest> rest_;  // each material's colours outside a flash
    int flashes_ = 0;         // flashes running
};
