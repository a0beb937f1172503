// Melee combat of a fighting character: an attack press turns it toward the nearest enemy and
// starts the first attack state; the attack states' hooks run the rest of the fight.
#pragma once

#include <vector>

#include "game/combat/hit_data.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/layer_mask.h"

class Animator;
class Collider;
class HitBox;

class CombatMechanics : public Component {
  public:
    Ref<HitBox> m_HitBox;      // the character's melee hit box
    bool AttackInput = false;  // attack requested this frame, written by the driver
    bool AttackMode = false;   // mirrors of the animator bools, read at the start of Attack
    bool isAttacking = false;
    bool DamageReceiving = false;
    float ShpereRadius = 5;    // metres around the character searched for enemies and tanks
    LayerMask layerMask;       // enemies to turn toward
    LayerMask TanklayerMask;   // a tank on these layers in range selects the tank attack
    Ref<Animator> m_Animator;  // the character's animator (its own, else its model's)

    void Awake() override;
    void Start() override;

    // Per-frame step, called by the driver after it set AttackInput.
    void Attack();
    bool isTank();
    // Heading-only turn toward the nearest enemy in range; no enemy, no turn.
    void PlayerRotationTowardsEnemy();
    void InitHitBox(const HitData& Data);

  private:
    void FindAnimator();
    // Non-trigger colliders on `layers` within ShpereRadius, into found_.
    void Search(int layers);
    std::vector<Collider*> found_;  // reused by every search
};
