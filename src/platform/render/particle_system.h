// A particle effect on a scene object (dust, splashes, hit sparks, a purchase poof): the run that
// scene scripting plays and stops, emission over time and in bursts, and a CPU simulation of the
// live particles that the renderer draws.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/material.h"

// One live particle, in world space: it stays where it was emitted when its object moves.
struct Particle {
    vec3 position{0};
    vec3 velocity{0};                    // units per second
    float rotation = 0;                  // degrees about the view axis
    quat orientation = math::kIdentity;  // the quad's turn when the system aligns to the world
    float startSize = 1;
    float size = 1;  // startSize scaled by the size-over-life curve
    Color color;
    float age = 0;       // seconds of scaled time
    float lifetime = 1;  // seconds of scaled time, > 0
};

// Per-particle overrides of an Emit call; anything unset comes from the main settings.
struct EmitParams {
    std::optional<vec3> position;   // world position (else the object's position)
    std::optional<vec3> velocity;   // world velocity (else the start speed along the emission cone)
    std::optional<float> rotation;  // degrees
    std::optional<vec3> rotation3D;  // Euler degrees: the quad's turn in the world
    std::optional<float> startSize;
    std::optional<Color> startColor;
    std::optional<float> startLifetime;
};

// How a particle's quad faces: the camera (sprites), or the turn it was emitted with (decals that
// lie on the ground, like footprints; the quad lies in its own XY plane).
enum class ParticleRenderAlignment { View = 0, World = 1 };

// What becomes of the effect's object once a run has ended and its last particle has died.
enum class ParticleSystemStopAction { None = 0, Disable = 1, Destroy = 2 };

class ParticleSystem : public Component {
  public:
    // The run.
    bool playOnAwake = true;  // starts whenever the component is enabled
    float duration = 5;       // seconds of scaled time one run lasts [>= 0]
    bool loop = false;        // runs start over until stopped

    // Main settings of every emitted particle.
    float startLifetime = 5;  // seconds of scaled time [> 0]
    float startSpeed = 5;     // units per second along the emission cone
    float startSize = 1;      // world units [>= 0]
    float startRotation = 0;  // degrees
    Color startColor;
    float gravityModifier = 0;  // times the world's gravity (9.81 down)
    int maxParticles = 1000;    // live at once; emission beyond it is dropped [>= 0]
    // Emission while a run plays.
    float rateOverTime = 10;  // particles per second [>= 0]
    int burstCount = 0;       // particles emitted at the start of each run [>= 0]
    // Spread: particles leave along the object's up axis within this half angle (0 is a straight
    // jet, 90 a half sphere).
    float shapeAngle = 25;  // degrees [0, 180]
    // Size over life: the size runs linearly from startSize at birth to startSize times this at
    // death.
    float sizeOverLifetime = 1;  // [>= 0]
    // What the particles are drawn with (tinted by each particle's colour); none draws them plain.
    MaterialRef material;
    ParticleRenderAlignment renderAlignment = ParticleRenderAlignment::View;
    // Destroy suits effects spawned per event (hit sparks): each copy removes itself when done.
    ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;
    // Times the drawn opacity of every particle, set at run time (not scene data): the camera
    // thins a cloud that stands between it and what it looks at.
    float opacity = 1;

    // Starts a run from the beginning (a run in progress starts over); live particles carry on.
    void Play();
    // Ends the run and clears every live particle at once.
    void Stop();
    // Emits now with the main settings (whether or not a run plays).
    void Emit(int count);
    void Emit(const EmitParams& params, int count);
    // Removes the live particles; the run goes on.
    void Clear() { sim_.particles.clear(); }
    // Makes room now for `count` live particles (at most maxParticles), so that emitting that
    // many later allocates nothing: for effects kept ready before they are needed.
    void ReserveParticles(int count);
    // The most particles one run can have alive: its bursts and its rate over the part of the
    // run a particle lives through (maxParticles when the run loops).
    int ParticlesOfARun() const;

    bool isPlaying() const { return sim_.playing; }
    // Seconds of scaled time into the current run; 0 when stopped.
    float time() const { return sim_.playing ? sim_.elapsed : 0; }
    int particleCount() const { return static_cast<int>(sim_.particles.size()); }
    const std::vector<Particle>& particles() const { return sim_.particles; }
    // A run plays or particles are still alive.
    bool IsAlive() const { return sim_.playing || !sim_.particles.empty(); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Prefetch() const override;

  private:
    // The run and the live particles; a copy made by Instantiate starts with none of it.
    struct Simulation {
        Simulation() = default;
        Simulation(const Simulation&) {}
        Simulation& operator=(const Simulation&) { return *this; }
        std::vector<Particle> particles;
        float emitDebt = 0;  // fractional particles owed by the rate
        bool playing = false;
        bool stopActionDue = false;  // a run was played; its stop action has not run yet
        float elapsed = 0;
    };

    void Simulate(float dt);
    void RunStopAction();
    void EmitOne(const EmitParams* params);
    vec3 ConeDirection();

    Simulation sim_;
};
