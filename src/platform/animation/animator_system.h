// Advances every enabled animator in the frame's animation phase by the scaled step. An animator
// adds it to its world when first enabled; an app may add it up front.
#pragma once

#include <vector>

#include "platform/core/object.h"
#include "platform/core/world.h"

class Animator;

class AnimatorSystem : public EngineSystem {
  public:
    explicit AnimatorSystem(World* world = nullptr) : world_(world) {}
    // The current world's system, added when it has none.
    static AnimatorSystem& Current();

    void AdvanceAnimators() override;

  private:
    World* world_;
};
