// The damage receiver of every character that can be hit, the player's monster and the AI: a hit
// plays the damage animation, takes health, turns the victim to the attacker, makes it immune for
// the recovery time, slows both animators for the hit pause, shakes the camera, flashes the
// model, spawns hit particles and moves the bars. Running out of health kills it; for the player
// that fails the activity.
#pragma once

#include <vector>

#include "game/combat/hit_data.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/reflect/scene_event.h"
#include "platform/ui/tween.h"

class Animator;
class AudioSource;
class Image;
class ParticleSystem;
class Rigidbody;
class SceneObject;
class ShaderEffect;
class Slider;
class TimedSequence;

class CharacterHealth : public Component, public IDamageAble, public Idamge {
  public:
    static constexpr float kFadeSeconds = 0.1f;    // cross-fades into the damage and death states
    static constexpr float kFailDelay = 3;         // seconds from the player's death to failure
    static constexpr float kBarDelay = 0.5f;       // the trailing bar waits this long...
    static constexpr float kBarSeconds = 1;        // ...then takes this long to catch up
    static constexpr float kHitPauseSpeed = 0.5f;  // animator speed during the hit pause

    float MaxHealth = 100;
    float MinHealth = 0;  // death threshold of the death step; only used with a HealthBar
    bool IsPlayer = false;
    AudioClipRef HitSound;
    AudioClipRef VorgathCry;
    Ref<Image> HealthBar;  // optional; its fill shows health / 100
    Ref<Slider> DamageBar;
    Ref<ParticleSystem> HitParticles;  // the template spawned at each hit point
    SceneEvent OnDead;
    SceneEvent OnDamage;

    float currentHealth = 100;
    bool IsDead = false;
    bool Recovering = false;

    void Start() override;
    void OnDisable() override;

    void Damage(const HitData& Data) override;
    void AiHealth(float a) override;
    void ActivityFailed();
    void AnimateHealth();
    void HealthLose(float Dmg);
    void ReduceHealth();

    // The most recently spawned hit particle instance; null before the first hit.
    SceneObject* lastHitParticles() const { return parts_.lastParticles.get(); }

    // The parts found on the character; none until Start (or the first hit, if it comes first).
    Animator* animator() const { return parts_.animator.get(); }
    ShaderEffect* effect() const { return parts_.effect.get(); }

  private:
    // What this character fetched for itself; a copy made by Instantiate fetches its own.
    struct Parts {
        Parts() = default;
        Parts(const Parts&) {}
        Parts& operator=(const Parts&) { return *this; }
        bool fetched = false;
        Ref<Animator> animator;
        Ref<Rigidbody> body;
        Ref<AudioSource> audio;
        Ref<ShaderEffect> effect;
        Ref<SceneObject> lastParticles;
        Tween barTween;
        std::vector<Ref<Animator>> pausedEnemies;  // attackers slowed by running hit pauses
    };

    void FetchParts();
    TimedSequence Recovery(float seconds);
    TimedSequence HitPause(float seconds, Ref<Animator> enemy);
    void SpawnHitParticles(vec3 point);

    Parts parts_;
};
