// Melee combat of a fighting character: an attack press turns it toward the nearest enemy and
// starts the first attack state; the attack states' hooks run the rest of the fight.
#pragma once

#include "platform/core/component.h"

class CombatMechanics : public Component {
  public:
    bool AttackInput = false;  // attack requested this frame, written by the driver

    // Per-frame step, called by the driver after it set AttackInput.
    void Attack();
};
