// Footsteps of giant characters: one StepTrigger on each foot asks the character's StepsManager for
// a step whenever the foot's volume touches something; the manager looks straight down from the
// foot and leaves a footprint, a dust puff and a thump on ground, or a splash in water. One
// cool-down for all feet keeps the steps of both feet from piling up.
#pragma once

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics.h"
#include "platform/reflect/scene_event.h"
#include "platform/sequence/sequence.h"

class AudioSource;
class ParticleSystem;
class StepTrigger;

class StepsManager : public Component {
  public:
    Ref<ParticleSystem> Tracks;       // footprint decals, one particle per ground step
    Ref<ParticleSystem> Dust;         // dust puff on ground
    Ref<ParticleSystem> WaterSplash;  // splash in water
    float StepsVolume = 0.2f;         // volume of each foot's source [0..1]
    float waitforNextStep = 0.2f;     // seconds: the cool-down of the last accepted step
    int DustParticles = 30;           // particles per dust puff and per splash [0..1000]
    LayerMask GroundLayer;
    LayerMask WaterMask;
    vec3 Scale{1};                         // local scale of the placed footprint and dust effects
    std::vector<AudioClipRef> clips;       // ground step sounds
    std::vector<AudioClipRef> WaterClips;  // water step sounds
    float trackOffset = 0.0085f;           // metres above the ground the effects sit (no flicker)
    bool waitrack = false;                 // in the cool-down after a step
    SceneEvent StepEvent;                  // after every ground step
    bool active = true;                    // steps leave effects only while true

    // Length of the downward look from a foot, metres.
    static constexpr float kStepReach = 1;

    void Start() override;
    // One step request from a foot; `wait` is its cool-down in seconds.
    void EnterStep(StepTrigger& foot, float wait);
    void EnableSteps(bool value);
    TimedSequence WaitForStep(float seconds);

  private:
    // The effect as placed in the scene: a template (not active in the scene) is copied under
    // this character once, when it starts, with room for all its particles, so that no step
    // makes anything.
    void Place(Ref<ParticleSystem>& effect, bool scaled);
    void PlaceEffects();
    void Play(StepTrigger& foot, const std::vector<AudioClipRef>& sounds);

    bool placed_ = false;
};

enum class SoundType { TwoDimensionSound = 0, ThreeDimensionSound = 1 };

class StepTrigger : public Component, public ITriggerHandler {
  public:
    SoundType m_SoundType = SoundType::TwoDimensionSound;
    Ref<StepsManager> _StepsManager;  // the manager in the foot's parents
    Ref<AudioSource> StepAudio;       // the foot's own source
    float Wait = 0.2f;                // seconds of cool-down this foot's steps ask for
    bool hastrack = false;            // the foot's volume is touching something

    bool HasTrack() const { return hastrack; }
    void SetHasTrack(bool value) { hastrack = value; }

    void Awake() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

  private:
    // The character's own body and its other foot are not ground.
    bool IsOwnBody(const Collider& other) const;
};

void RegisterStepTypes(class Registry& r);
