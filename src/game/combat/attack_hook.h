// The attack state hook: by the state's normalized time it opens and closes the character's hit
// box, freezes turning, pushes the body and chains into the next attack of the combo.
#pragma once

#include <string>

#include "game/character/min_max.h"
#include "game/combat/hit_data.h"
#include "platform/animation/state_hook.h"
#include "platform/physics/physics.h"

class CombatMechanics;

class Attack : public StateHook {
  public:
    MinMax AttackRange{0, 1};  // normalized-time window in which the hit box is open
    float NextAttackTime = 0;  // a press after this normalized time chains into NextAttack
    std::string NextAttack;    // the next combo state; empty ends the combo
    HitData hitData;
    MinMax Range{0, 1};  // normalized-time window of the push
    ForceMode m_ForceMode = ForceMode::Force;
    vec3 Direction{0};  // the push in the body's local frame; its length is the force

    bool isAttacking = false;
    bool FreezeRotation = false;
    bool ToNext = false;  // this visit of the state has chained already

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state) override;
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state) override;
    void OnStateMove(Animator& animator, const AnimatorStateInfo& state) override;
    void OnStateExit(Animator& animator, const AnimatorStateInfo& state) override;

  private:
    Ref<CombatMechanics> combat_;
    Ref<Rigidbody> body_;
};

// Adds `direction` turned into the body's frame to the body, when t is strictly inside `range`.
void PushInRange(Rigidbody* body, const MinMax& range, float t, vec3 direction, ForceMode mode);
