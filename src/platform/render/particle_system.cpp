// The particle system's run (started, counted down in scaled time, looped or ended), its emission
// and the simulation of the live particles. The particle list is reserved once to maxParticles
// (or ahead of time by the effect's owner), so a playing effect allocates nothing per frame.
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace {
constexpr float kGravity = 9.81f;
}

void ParticleSystem::Play() {
    sim_.playing = true;
    sim_.stopActionDue = stopAction != ParticleSystemStopAction::None;
    sim_.elapsed = 0;
    sim_.emitDebt = 0;
    if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::Stop() {
    sim_.playing = false;
    sim_.elapsed = 0;
    sim_.particles.clear();
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

// A deactivated effect leaves nothing behind; reactivating starts afresh (or not at all).
void ParticleSystem::OnDisable() {
    Stop();
    sim_.stopActionDue = false;
}

void ParticleSystem::ReserveParticles(int count) {
    const int n = std::clamp(count, 0, std::max(maxParticles, 0));
    if (sim_.particles.capacity() < static_cast<size_t>(n))
        sim_.particles.reserve(static_cast<size_t>(n));
}

int ParticleSystem::ParticlesOfARun() const {
    if (loop || maxParticles <= 0) return std::max(maxParticles, 0);
    const double alive = std::max(0.0f, std::min(duration, startLifetime));
    const double n = std::max(burstCount, 0) + std::ceil(std::max(rateOverTime, 0.0f) * alive) + 1;
    return static_cast<int>(std::min(n, static_cast<double>(maxParticles)));
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne(nullptr);
}

void ParticleSystem::Emit(const EmitParams& params, int count) {
    for (int i = 0; i < count; ++i) EmitOne(&params);
}

vec3 ParticleSystem::ConeDirection() {
    Random& random = Random::Global();
    // Uniform over the cap of the cone: cos of the polar angle uniform between cos(angle) and 1.
    const float half = std::clamp(shapeAngle, 0.0f, 180.0f) * math::kDeg2Rad;
    const float cosTheta = random.Range(std::cos(half), 1.0f);
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    const float phi = random.Range(0.0f, 2 * math::kPi);
    const vec3 local(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
    return transform().rotation() * local;
}

void ParticleSystem::EmitOne(const EmitParams* p) {
    auto& list = sim_.particles;
    if (maxParticles <= 0 || static_cast<int>(list.size()) >= maxParticles) return;
    // Room for every particle at the first emission (or when a reservation made for less runs
    // out), so a playing effect allocates once at most.
    if (list.size() == list.capacity()) list.reserve(static_cast<size_t>(maxParticles));
    Particle& q = list.emplace_back();
    q.position = p && p->position ? *p->position : transform().position();
    q.velocity = p && p->velocity ? *p->velocity : ConeDirection() * startSpeed;
    q.rotation = p && p->rotation ? *p->rotation : startRotation;
    q.orientation = p && p->rotation3D ? math::Euler(*p->rotation3D)
                                       : math::AngleAxis(q.rotation, math::kForward);
    q.startSize = std::max(0.0f, p && p->startSize ? *p->startSize : startSize);
    q.size = q.startSize;
    q.color = p && p->startColor ? *p->startColor : startColor;
    const float life = p && p->startLifetime ? *p->startLifetime : startLifetime;
    // A particle of no lifetime would never be seen; it still lives for one step.
    q.lifetime = life > 0 ? life : 1e-4f;
}

void ParticleSystem::RunStopAction() {
    sim_.stopActionDue = false;
    if (stopAction == ParticleSystemStopAction::Disable)
        gameObject().SetActive(false);
    else if (stopAction == ParticleSystemStopAction::Destroy)
        world().Destroy(gameObject());
}

void ParticleSystem::Simulate(float dt) {
    auto& list = sim_.particles;
    const vec3 gravity(0, -kGravity * gravityModifier, 0);
    for (size_t i = 0; i < list.size();) {
        Particle& q = list[i];
        q.age += dt;
        if (q.age >= q.lifetime) {
            // Order does not matter to the drawing; the last one fills the hole.
            q = list.back();
            list.pop_back();
            continue;
        }
        q.velocity += gravity * dt;
        q.position += q.velocity * dt;
        q.size = q.startSize * math::Lerp(1.0f, sizeOverLifetime, q.age / q.lifetime);
        ++i;
    }
}

void ParticleSystem::Prefetch() const {
    PrefetchBytes(this, sizeof(*this));
    // The first particles; the rest stream in behind them as the simulation walks the list.
    if (!sim_.particles.empty())
        PrefetchBytes(sim_.particles.data(),
                      std::min<size_t>(4, sim_.particles.size()) * sizeof(Particle));
}

void ParticleSystem::Update() {
    const float dt = Time::deltaTime();
    if (!sim_.particles.empty()) Simulate(dt);
    if (!sim_.playing) {
        if (sim_.stopActionDue && sim_.particles.empty()) RunStopAction();
        return;
    }
    // Emission over the part of this frame that lies inside the run.
    const float before = sim_.elapsed;
    sim_.elapsed += dt;
    const float inside = loop ? dt : std::max(0.0f, std::min(sim_.elapsed, duration) - before);
    if (rateOverTime > 0 && inside > 0) {
        sim_.emitDebt += rateOverTime * inside;
        const int n = static_cast<int>(sim_.emitDebt);
        sim_.emitDebt -= static_cast<float>(n);
        Emit(n);
    }
    if (sim_.elapsed < duration) return;
    if (loop) {
        sim_.elapsed = duration > 0 ? std::fmod(sim_.elapsed, duration) : 0;
        if (burstCount > 0) Emit(burstCount);
    } else {
        sim_.playing = false;
        sim_.elapsed = 0;
    }
}
