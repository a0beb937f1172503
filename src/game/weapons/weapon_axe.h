// The axe and what goes with it: `WeaponAxe` spins in flight, sticks where it hits and cuts the
// enemies it passes; `AxeMoving` floats a pick-up up and down; `AxeTarget` is the volume round an
// enemy that the axe cuts; `LevelAxeHandler` marks an axe level and does nothing itself.
#pragma once

#include "game/combat/hit_data.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

class CharacterHealth;

class WeaponAxe : public Component, public ICollisionHandler, public ITriggerHandler {
  public:
    // Health a cut costs an enemy.
    static constexpr float kCutDamage = 10;

    bool activated = false;   // in flight (thrown or called back): it spins
    float rotationSpeed = 0;  // degrees per second about its own z axis

    void Update() override;
    void OnCollisionEnter(Collider& other) override;
    void OnTriggerEnter(Collider& other) override;

  private:
    BoxCollider* Box() const;
};

class AxeMoving : public Component {
  public:
    vec3 _startPosition{0};   // world position when the scene started
    float FloatStrength = 9;  // metres up and down from it

    void Start() override;
    void Update() override;
};

class LevelAxeHandler : public Component {};

// A trigger round an enemy's body, tagged "AI": the body itself is solid to the world but lets
// the axe through, so the axe cuts this volume on its way and the enemy's health pays for it.
// A cut that empties the health fells the enemy (its health's death step, which needs its
// HealthBar); a dead enemy takes no more cuts.
class AxeTarget : public Component, public Idamge {
  public:
    Ref<CharacterHealth> Health;  // none: the nearest CharacterHealth up the hierarchy

    void AiHealth(float a) override;
};
