// The floor under the world: a player who falls below it (through a gap, off an edge the level
// forgot to wall) is put back where the current activity started, instead of falling for ever.
#pragma once

#include "platform/core/component.h"

class WorldBounds : public Component {
  public:
    float MinHeight = -25;  // metres; below this the player is brought back

    void Update() override;
};
