// The stream mini-game: an aim marker that wanders between aim points on its own, a stream that
// pours toward it while "Pee" is held, and the line from the stream to the marker deciding every
// physics step whether the pour hits (the enemy's gauge fills) or misses (only the supply drains).
// `PeeGun` is the plain stream without the game: it pours toward a fixed aim while a key or a
// touch button is held (the city's Pour button).
#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/layer_mask.h"
#include "platform/reflect/scene_event.h"
#include "platform/sequence/sequence.h"

class Animator;
class AudioSource;
class Image;
class ParticleSystem;
class Slider;
class Transform;

class GunMechanics : public Component {
  public:
    float TotalAmount = 100;          // supply left
    float AttackAmount = 0.01f;       // supply used per pouring physics step
    float Cooltime = 2;               // kept for the scene data; nothing reads it
    float FireRate = 2;               // kept for the scene data; nothing reads it
    Ref<ParticleSystem> Impact;       // the splash where the line meets the target
    Ref<ParticleSystem> PeeParticle;  // the stream
    Ref<Slider> AttackGuage;          // the supply, TotalAmount / 100
    Ref<Image> CrossHair;             // tinted onTarget / offTarget
    float movementDuration = 2;       // seconds of a move to the next aim point
    float waitBeforeMoving = 2;       // seconds of rest at an aim point
    bool hasArrived = false;          // a move, or the rest after it, is under way
    Ref<Transform> AimPoints;         // its children are the aim points (at least two)
    Color onTarget;
    Color offTarget;
    int currentPoint = 0;              // the aim point drawn last
    int oldPoint = 0;                  // the aim point moved to last
    std::string TargetTag = "Player";  // kept for the scene data; nothing reads it
    Ref<Animator> Target;              // the target character: bools "Hit" and "Dodge"
    LayerMask layerMask;               // what the stream's line can meet
    float Damage = 0.9f;               // gauge filled per hitting physics step
    Ref<Slider> EnemyDamageGuage;      // currentDamageStatus / 100
    float currentDamageStatus = 0;
    SceneEvent OnCompleteEvents;         // the gauge is full
    SceneEvent OnFailedEvents;           // the supply is gone
    bool m_Input = false;                // "Pee" is held this step
    bool Dodge = false;                  // this step missed
    bool Hit = false;                    // this step hit
    bool canPlaySound = true;            // the voice may still play in this press
    vec3 hitpoint{0};                    // where the line last met a target
    Ref<::AudioSource> _audioSource;     // hit and miss sounds
    Ref<::AudioSource> BabyAudioSource;  // the voice
    std::vector<AudioClipRef> HitSfx;
    std::vector<AudioClipRef> DodgeSfx;
    std::vector<AudioClipRef> BabySfx;
    float WaitForNextSound = 0;  // seconds before the next hit or miss sound may start

    // The gap PlaySFX leaves between hit and miss sounds.
    static constexpr float kSoundGap = 1.5f;

    void Start() override;
    void OnDisable() override;
    void FixedUpdate() override;

    void CalculatePoint();
    TimedSequence MoveToPoint(vec3 targetPos, quat targetRot);
    // The line from the stream toward the marker: `TrueAction` when it meets a target (hitpoint
    // is where), `FalseAction` otherwise.
    void RaycastCheck(void (GunMechanics::*TrueAction)(), void (GunMechanics::*FalseAction)());
    void PeeHit();
    void PeeDefault();
    void AimIn();
    void AimOut();
    void Progress();
    void Fire();
    void PlaySFX(AudioClipRef clip);
    void CheckStatus();

  private:
    void AimStream();
    bool lineHit_ = false;  // the last line test met a target
};

class PeeGun : public Component {
  public:
    Ref<ParticleSystem> PeeParticle;  // the stream
    Ref<Transform> Aim;               // where it pours
    Ref<GunMechanics> AimPoint;       // its splash stops with the stream
    // What pours: a desktop key ("Space") and/or a touch-controls button ("Pee"); empty is none.
    std::string Key = "Space";
    std::string Button;

    void OnDisable() override;
    void Update() override;

  private:
    bool held_ = false;
};

// Turns a stream so it pours at `target` (the particles leave along the effect's up axis) and
// lets its drops live just long enough to get there.
void PourToward(ParticleSystem& stream, vec3 target);
