// The axe level's start: the HUD shows the axe on the ape's back, the axe button and the level's
// own display of the ape's health.
#pragma once

#include "platform/core/component.h"

class Level13Handler : public Component {
  public:
    void Start() override;
};
