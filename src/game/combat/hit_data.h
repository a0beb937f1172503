// The hit record an attack hands to its hit box, and the two interfaces of things that can be hit.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/core/object.h"

class Animator;

struct HitData {
    float Damage = 0;             // health removed from the victim
    Ref<Animator> Enemy;          // the attacker's animator, set when the attack state is entered
    std::string DamageAnimation;  // the state the victim's animator cross-fades into
    float RecoverTime = 0;        // seconds of scaled time the victim cannot be hit again
    bool overrideRecoverTime = false;
    float RecoveTimeOverride = 0;  // recovery seconds when overriding (the hit pause is added)
    vec3 HitPoint{0};              // world point where the hit landed, set per victim

    // Seconds attacker and victim animate at half speed; fixed.
    float HitPause() const { return hitPause; }

  private:
    float hitPause = 0.1f;
};

// Anything a hit box can hit: characters, buildings, the hit parts of vehicles.
class IDamageAble {
  public:
    virtual ~IDamageAble() = default;
    virtual void Damage(const HitData& Data) = 0;
};

// A plain health change (negative hurts), used by the thrown axe.
class Idamge {
  public:
    virtual ~Idamge() = default;
    virtual void AiHealth(float a) = 0;
};
