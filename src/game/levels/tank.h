// A tank: its gun (`tank`) turns the turret and barrel toward the ape and fires a shell every 3 s
// while its sight sees the ape; its hull (`tankHit`) is blown apart by the first accepted hit and
// counts down the tanks left for the level.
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

class tank : public Component {
  public:
    Ref<SceneObject> Player;            // the aim point, the game manager's shoot point
    Ref<SceneObject> A;                 // turret: turns about the vertical axis only
    Ref<SceneObject> B;                 // barrel: looks straight at the aim point
    bool fireBool = true;               // loaded; false for 3 s after each shot
    Ref<SceneObject> SpawnPoint;        // muzzle: where shells leave and which way
    Ref<SceneObject> FireBall;          // the shell template
    int FireballSpeed = 1000;           // newtons, pushed into the shell for one physics step
    Ref<ParticleSystem> Dustparticles;  // muzzle dust template
    bool forceBool = true;              // alive: cleared by the first accepted hit
    AudioClipRef TanksFire;
    Ref<::AudioSource> AudioSource;

    static constexpr float kReloadSeconds = 3;
    static constexpr float kShellSeconds = 2;

    void Start() override;
    void OnDestroy() override;

    void TankShoot();
    TimedSequence StopFire();

  private:
    ObjectPool shells_, dust_;
};

class tankHit : public Component, public IDamageAble {
  public:
    Ref<Rigidbody> rb;
    Ref<SceneObject> head;      // turret part that flies off
    Ref<SceneObject> TankBase;  // hull part that flies off
    Ref<SceneObject> blastParticles;
    Ref<SceneObject> FirePArticles;
    // Tanks left; one count for the whole run of the program, set to 7 again by every tank's
    // start and by the completion.
    static inline int Tanks = 7;
    SceneEvent LevelComplete1;

    void Start() override;
    void Damage(const HitData& Data) override;
    TimedSequence Destruction();
    TimedSequence DisableTanks();
    TimedSequence LevelComplete();

  private:
    static void ShowTanks();
};
