// Locomotion of every walking character: turns, animator parameters, the ground check and the
// body's horizontal velocity from root motion or walk and run speeds.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class Animator;

class CharacterController : public Component {
  public:
    Ref<Animator> m_Character;  // the animator of the child model; leaned, followed by cameras

    // The per-frame entry point: a world-space move (length 1 is full input) and a jump request.
    void Move(vec3 move, bool jump);
    // Launches the jump; bound to an animation event of "JumpUp".
    void JumpCH();
};
