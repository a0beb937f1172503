// Warships: the gun (`WarShip`) turns the ship toward the ape and fires every 3 s while the ape
// is within 10 m; the hull (`shiphit`) breaks into its wreck at the first hit, and the sixth ship
// broken ends the level.
#pragma once

#include "game/combat/hit_data.h"
#include "game/levels/shell_pool.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/reflect/scene_event.h"
#include "platform/sequence/sequence.h"

class AudioSource;
class ParticleSystem;
class Rigidbody;
class SceneObject;

class WarShip : public Component {
  public:
    Ref<SceneObject> spawnPoint;     // muzzle
    Ref<SceneObject> fireObject;     // the shell template
    int ShootForce = 9000;           // newtons per second of the frame, pushed into the shell once
    Ref<SceneObject> DustParticles;  // template
    bool shoot = true;               // loaded
    bool Dead = false;
    Ref<AudioSource> AudioScource;
    AudioClipRef ShootSound;
    Ref<ParticleSystem> fireparticle;  // muzzle flash template

    static constexpr float kRange = 10;  // metres: the gun fires at the ape closer than this
    static constexpr float kReloadSeconds = 3;
    static constexpr float kEffectSeconds = 2;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    TimedSequence Shooting();

  private:
    void Fire();
    ObjectPool shells_, flashes_, dust_;
};

class shiphit : public Component, public IDamageAble {
  public:
    Ref<WarShip> warshipScript;
    // Ships broken; one count for the whole run of the program, back to 0 at completion.
    static inline int ShipsDestroy = 0;
    bool shipCount = true;        // not counted yet
    Ref<SceneObject> BrokenShip;  // the wreck template
    SceneEvent Timeline;          // invoked when the sixth ship breaks
    Ref<Rigidbody> rb;

    void Start() override;
    void Damage(const HitData& Data) override;
};
