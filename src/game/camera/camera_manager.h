// The camera singleton of the gameplay scene: the brain, the orbit rig that follows the player and
// the default shaker; feeds the camera stick into the rig and offers shakes to the game.
#pragma once

#include "game/core/update_optimizer.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

class CameraManager : public Component, public IUpdateOptimizer {
  public:
    // The stored instance, or the first CameraManager in the scene (then stored).
    static CameraManager* Instance();

    void Shake();             // impulse (0, -1, 0) from the default shaker
    void Shake(float Force);  // impulse (0, -Force, 0)

    void AddUpdate() override {}
    void RemoveUpdate() override {}
    void TickUpdate() override {}
};
