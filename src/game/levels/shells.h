// Enemy shells. `TankBullet` wears down the ape's one health pool of the battle levels when it
// strikes the ape, and fails the mission when the pool is empty; `FireBall` is a flaming shell
// that bursts on contact.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"
#include "platform/sequence/sequence.h"

class ParticleSystem;
class SceneObject;

class TankBullet : public Component, public ITriggerHandler, public ICollisionHandler {
  public:
    // The ape's health in the battle levels, in shell hits; one pool for the whole run of the
    // program, refilled when it runs dry and when the warships are sunk.
    static inline float PlayerDamge = 100;
    Ref<ParticleSystem> explosionParticles;  // flash where the shell strikes

    static constexpr float kExplosionSeconds = 3;

    void OnEnable() override;
    void OnTriggerEnter(Collider& other) override;
    // A solid shell (one that also bursts as a FireBall) strikes the ape as a trigger shell does.
    void OnCollisionEnter(Collider& other) override;
    TimedSequence DestroyParticles();

  private:
    void Strike(Collider& other);
    bool struck_ = false;  // this flight has hit the ape already
};

class FireBall : public Component, public ICollisionHandler {
  public:
    Ref<SceneObject> explosion;  // shown on impact
    Ref<SceneObject> fire;       // the flame in flight, hidden on impact

    static constexpr float kLifeSeconds = 3;

    // Every flight starts here: a pooled shell is used again rather than made anew.
    void OnEnable() override;
    void OnCollisionEnter(Collider& other) override;
};
