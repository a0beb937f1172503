// The player's input component. It ticks through the game manager while active; `CanControl` is
// the one switch that takes the controls away (focus mode, cutscenes, mission panels).
#pragma once

#include "game/core/update_optimizer.h"
#include "platform/core/component.h"

class ControllerInputManager : public Component, public IUpdateOptimizer {
  public:
    bool CanControl = true;  // false: the character gets no input at all

    void OnEnable() override { AddUpdate(); }
    void OnDisable() override { RemoveUpdate(); }

    void AddUpdate() override;
    void RemoveUpdate() override;
    void TickUpdate() override;
};
