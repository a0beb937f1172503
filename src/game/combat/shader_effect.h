// The hit flash: tints every material of a model with the hit colour for a moment.
#pragma once

#include "platform/core/color.h"
#include "platform/core/component.h"

class ShaderEffect : public Component {
  public:
    Color HitColor{1, 0, 0, 1};

    void DamageEffect();
    void Init();
};
