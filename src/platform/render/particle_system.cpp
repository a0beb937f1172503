// The particle system's run: started, counted down in scaled time, looped or ended.
#include "platform/render/particle_system.h"

#include <cmath>

#include "platform/core/time.h"

void ParticleSystem::Play() {
    playing_ = true;
    elapsed_ = 0;
}

void ParticleSystem::Stop() {
    playing_ = false;
    elapsed_ = 0;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

// A deactivated effect leaves nothing behind; reactivating starts afresh (or not at all).
void ParticleSystem::OnDisable() {
    Stop();
}

void ParticleSystem::Update() {
    if (!playing_) return;
    elapsed_ += Time::deltaTime();
    if (elapsed_ < duration) return;
    if (loop)
        elapsed_ = duration > 0 ? std::fmod(elapsed_, duration) : 0;
    else
        Stop();
}
