// Starting attacks: the free check, the tank choice and the turn toward the nearest enemy.
#include "game/combat/combat_mechanics.h"

#include <algorithm>

#include "game/character/as_methods.h"
#include "game/combat/hit_box.h"
#include "platform/animation/animator.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"

void CombatMechanics::Awake() {
    found_.reserve(16);
}

void CombatMechanics::Start() {
    FindAnimator();
}

void CombatMechanics::FindAnimator() {
    if (m_Animator) return;
    // The model with the animator is usually a child of the body that fights.
    Animator* a = GetComponent<Animator>();
    if (!a) a = GetComponentInChildren<Animator>();
    m_Animator = Ref<Animator>(a);
}

void CombatMechanics::Attack() {
    Animator* anim = m_Animator.get();
    if (!anim) {
        FindAnimator();
        anim = m_Animator.get();
        if (!anim) return;
    }
    AttackMode = anim->GetBool("AttackMode");
    isAttacking = anim->GetBool("IsAttacking");
    DamageReceiving = anim->GetBool("DamageReceiving");
    if (!AttackInput || AttackMode || isAttacking || DamageReceiving) return;
    const bool tank = isTank();
    PlayerRotationTowardsEnemy();
    anim->CrossFadeInFixedTime(tank ? "Attack3" : "Attack1", 0.1f);
}

void CombatMechanics::Search(int layers) {
    Physics::OverlapSphere(transform().position(), ShpereRadius, found_, layers);
    // The searches look for bodies, not for trigger volumes around them, and never at the
    // character's own colliders (facing oneself has no direction).
    const Transform* self = &transform();
    found_.erase(std::remove_if(found_.begin(), found_.end(),
                                [self](const Collider* c) {
                                    return c->isTrigger || c->transform().IsChildOf(self);
                                }),
                 found_.end());
}

bool CombatMechanics::isTank() {
    Search(TanklayerMask);
    return !found_.empty();
}

void CombatMechanics::PlayerRotationTowardsEnemy() {
    Search(layerMask);
    if (Transform* nearest = ASMethods::GetClosestTranfrom(found_, &transform()))
        ASMethods::LookAt(nearest->position(), &transform());
}

void CombatMechanics::InitHitBox(const HitData& Data) {
    if (HitBox* box = m_HitBox.get()) box->hitData = Data;
}
