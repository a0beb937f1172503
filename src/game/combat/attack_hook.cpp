// The attack state hook.
#include "game/combat/attack_hook.h"

#include "game/combat/combat_mechanics.h"
#include "game/combat/hit_box.h"
#include "platform/animation/animator.h"
#include "platform/core/scene_object.h"

// Runs an attack from its animator state. Entry finds the fighter and its body and hands over the
// hit data, updates open and close the hit box and chain the combo, moves push the body, and exit
// closes the box. PushInRange excludes both ends of its range and ignores a null body.
void PushInRange(Rigidbody* body, const MinMax& range, float t, vec3 direction, ForceMode mode) {
    if (!body || !(t > range.min && t < range.max)) return;
    body->AddForce(body->transform().rotation() * direction, mode);
}

namespace {
HitBox* BoxOf(CombatMechanics* c) {
    return c ? c->m_HitBox.get() : nullptr;
}
}  // namespace

void Attack::OnStateEnter(Animator& animator, const AnimatorStateInfo&) {
    // The animator may sit on a model below the body that fights.
    combat_ = Ref<CombatMechanics>(animator.GetComponentInParent<CombatMechanics>());
    body_ = Ref<Rigidbody>(animator.GetComponentInParent<Rigidbody>());
    // The width of the hit window, read as seconds, is how long the victim stays immune.
    hitData.RecoverTime = (hitData.overrideRecoverTime ? hitData.RecoveTimeOverride
                                                       : AttackRange.max - AttackRange.min) +
                          hitData.HitPause();
    // CharacterHealth::Damage turns the victim toward this animator and slows it during the hit
    // pause.
    hitData.Enemy = Ref<Animator>(&animator);
    // RecoverTime and Enemy must be filled in before this call passes the data on.
    if (CombatMechanics* c = combat_.get()) c->InitHitBox(hitData);
    // Rearms the chain for this visit.
    ToNext = false;
    animator.SetBool("AttackMode", true);
    animator.SetBool("IsAttacking", true);
}

void Attack::OnStateUpdate(Animator& animator, const AnimatorStateInfo& state) {
    const float t = state.normalizedTime;
    animator.SetBool("AttackMode", true);
    animator.SetBool("IsAttacking", true);
    isAttacking = t > AttackRange.min && t < AttackRange.max;
    FreezeRotation = t > 0.1f && t < 0.85f;
    CombatMechanics* c = combat_.get();
    if (HitBox* box = BoxOf(c)) {
        if (isAttacking)
            box->startCheckingCollision();
        else
            box->stopCheckingCollision();
    }
    // Replaces the true written above: with a window of 0.3 to 0.5, t = 0.2 leaves the bool false.
    animator.SetBool("IsAttacking", isAttacking);
    animator.SetBool("FreezeRotation", FreezeRotation);
    // A press before NextAttackTime is lost, not buffered.
    if (c && c->AttackInput && t > NextAttackTime && !ToNext) {
        // With no next attack, the press only sets ToNext.
        if (!NextAttack.empty()) {
            animator.CrossFadeInFixedTime(NextAttack, 0.1f);
            c->PlayerRotationTowardsEnemy();
        }
        ToNext = true;
    }
}

void Attack::OnStateMove(Animator&, const AnimatorStateInfo& state) {
    PushInRange(body_.get(), Range, state.normalizedTime, Direction, m_ForceMode);
}

void Attack::OnStateExit(Animator& animator, const AnimatorStateInfo&) {
    // The state can be left inside the hit window, for instance by chaining early, and no later
    // update would close the box.
    if (HitBox* box = BoxOf(combat_.get())) box->stopCheckingCollision();
    animator.SetBool("AttackMode", false);
    animator.SetBool("IsAttacking", false);
}
