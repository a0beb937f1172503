// Combat types for scene data and animator controllers: hit data, hit boxes, health, the attack and
// helper state hooks.
#include "game/combat/combat_types.h"

#include "game/combat/animator_hooks.h"
#include "game/combat/attack_hook.h"
#include "game/combat/combat_mechanics.h"
#include "game/combat/health_types.h"
#include "game/combat/hit_box.h"
#include "game/combat/hit_data.h"
#include "platform/animation/animator.h"
#include "platform/reflect/registry.h"

// Gives scene data and animator controllers the names under which they reach the combat types:
// fields to set and operations to call. Values that the code fills in during a fight, such as the
// attacker and the hit point of a HitData, have no name here. The strings match the members'
// spelling, odd ones included, and data refers to the strings, so renaming a member must leave its
// string alone. The last step passes the same registry on to the health types, so one call covers
// them too.
void RegisterCombatTypes(Registry& r) {
    r.Record<HitData>("HitData")
        .Field("Damage", &HitData::Damage)
        .Field("DamageAnimation", &HitData::DamageAnimation)
        .Field("overrideRecoverTime", &HitData::overrideRecoverTime)
        .Field("RecoveTimeOverride", &HitData::RecoveTimeOverride);

    // These numbers repeat the enumerator values in hit_box.h and have to change together with
    // them. The enum describes HitBox::_state, registered next.
    r.Enum<ColliderState>("ColliderState", {{"Closed", 0}, {"Open", 1}, {"Colliding", 2}});
    // hitData and DefaulRadius have no entry: the first arrives through
    // CombatMechanics::InitHitBox, the second is taken from Sphereradius by Initialized. SetRadius
    // adds to the radius rather than replacing it: from 1, two calls with 0.5 give 2, and
    // ResetRadius goes back to the start value.
    r.Component<HitBox>("HitBox")
        .Field("BoxPosition", &HitBox::BoxPosition)
        .Field("BoxRotation", &HitBox::BoxRotation)
        .Field("BoxSize", &HitBox::BoxSize)
        .Field("mask", &HitBox::mask)
        .Field("useSphere", &HitBox::useSphere)
        .Field("Sphereradius", &HitBox::Sphereradius)
        .Field("Debuging", &HitBox::Debuging)
        .Field("inactiveColor", &HitBox::inactiveColor)
        .Field("collisionOpenColor", &HitBox::collisionOpenColor)
        .Field("collidingColor", &HitBox::collidingColor)
        .Field("_state", &HitBox::_state)
        .Operation("startCheckingCollision", &HitBox::startCheckingCollision)
        .Operation("stopCheckingCollision", &HitBox::stopCheckingCollision)
        .Operation("SetRadius", &HitBox::SetRadius)
        .Operation("ResetRadius", &HitBox::ResetRadius)
        .Operation("Initialized", &HitBox::Initialized);

    // The AttackMode, isAttacking and DamageReceiving mirrors are left out because Attack
    // overwrites them from the animator before it reads them. An m_Animator set by data wins,
    // since FindAnimator searches only while it is empty.
    r.Component<CombatMechanics>("CombatMechanics")
        .Field("m_HitBox", &CombatMechanics::m_HitBox)
        .Field("AttackInput", &CombatMechanics::AttackInput)
        .Field("ShpereRadius", &CombatMechanics::ShpereRadius)
        .Field("layerMask", &CombatMechanics::layerMask)
        .Field("TanklayerMask", &CombatMechanics::TanklayerMask)
        .Field("m_Animator", &CombatMechanics::m_Animator)
        .Operation("Attack", &CombatMechanics::Attack)
        .Operation("PlayerRotationTowardsEnemy", &CombatMechanics::PlayerRotationTowardsEnemy);

    RegisterStateHook<Attack>(r, "Attack")
        .Field("AttackRange", &Attack::AttackRange)
        .Field("NextAttackTime", &Attack::NextAttackTime)
        .Field("NextAttack", &Attack::NextAttack)
        .Field("hitData", &Attack::hitData)
        .Field("Range", &Attack::Range)
        .Field("m_ForceMode", &Attack::m_ForceMode)
        .Field("Direction", &Attack::Direction);
    RegisterStateHook<m_AnimatorSetBool>(r, "m_AnimatorSetBool")
        .Field("BoolString", &m_AnimatorSetBool::BoolString)
        .Field("BoolEnterValue", &m_AnimatorSetBool::BoolEnterValue)
        .Field("BoolUpdate", &m_AnimatorSetBool::BoolUpdate)
        .Field("BoolExitValue", &m_AnimatorSetBool::BoolExitValue);
    RegisterStateHook<m_AnimatorExitBool>(r, "m_AnimatorExitBool")
        .Field("BoolString", &m_AnimatorExitBool::BoolString);
    // Range, m_ForceMode and Direction are also field names of the Attack hook; the two sets
    // belong to separate types and are set independently.
    RegisterStateHook<m_Animator_Force>(r, "m_Animator_Force")
        .Field("Range", &m_Animator_Force::Range)
        .Field("m_ForceMode", &m_Animator_Force::m_ForceMode)
        .Field("Direction", &m_Animator_Force::Direction);
    RegisterStateHook<AnimatorRotateToTarget>(r, "AnimatorRotateToTarget")
        .Field("RotationSpeed", &AnimatorRotateToTarget::RotationSpeed)
        .Field("Curve", &AnimatorRotateToTarget::Curve);
    r.Component<CrossFadeAnimation>("CrossFadeAnimation")
        .Field("anim", &CrossFadeAnimation::anim)
        .Field("delayTime", &CrossFadeAnimation::delayTime)
        .Operation("PlayString", &CrossFadeAnimation::PlayString);

    RegisterHealthTypes(r);
}
