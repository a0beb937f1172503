// A destructible building: hits knock its health off, shake the camera, flash and tremble it; at
// zero it collapses, throws chunks and dust, sinks, and counts down the buildings left for the
// level.
#pragma once

#include "game/combat/hit_data.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/reflect/scene_event.h"
#include "platform/sequence/sequence.h"

class AudioSource;
class ParticleSystem;
class RubbleThrower;
class ShaderEffect;

class building : public Component, public IDamageAble {
  public:
    float timePeriod = 0.1f;   // seconds per tremble swing
    float xAxis = 0.08f;       // tremble width, halved when the scene starts
    float timeSinceStart = 0;  // phase clock of the tremble, seconds
    vec3 pivot{0};             // world position when the scene started
    bool buildingVibrate = false;
    int Health = 100;
    // Buildings still to destroy before the level completes; one count for the whole run of the
    // program, across scenes and reloads.
    static inline int BuildingsHealth = 10;
    Ref<AudioSource> AudioSources;
    AudioClipRef BuildingFaling;  // collapse sound
    AudioClipRef BuildingHit;
    bool BuildingDestroyed = false;
    bool Recovering = false;
    Ref<ParticleSystem> DustPar;  // dust template, copied at the foot of a collapsing building
    Ref<RubbleThrower> Rubble;    // throws chunks off the walls as it collapses; none: no chunks
    SceneEvent LevelCompleteEvent;
    SceneEvent OnCollapse;  // fired as the building starts to fall (a focus shot on it)
    Ref<ShaderEffect> m_Effect;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Damage(const HitData& Data) override;
    TimedSequence Vibration();
    TimedSequence RecoverTime(float recoveryTime);
    void LevelComplete();

  private:
    void Collapse();

    // The collapse's dust copies, made switched off when the building starts (a building falls
    // once: they are destroyed when their dust has settled).
    static constexpr int kDustSpots = 4;
    Ref<SceneObject> readyDust_[kDustSpots];
};
