// The listener volume and the listener component.
#include "platform/audio/audio_listener.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/audio/audio_system.h"
#include "platform/core/world.h"

namespace {
// Relaxed ordering is enough because the value stands alone: no other data is published through
// it.
std::atomic<float> g_volume{1.0f};
}  // namespace

float AudioListener::volume() {
    return g_volume.load(std::memory_order_relaxed);
}

void AudioListener::SetVolume(float value) {
    // std::clamp would pass NaN through, since its comparisons with NaN are all false.
    if (std::isnan(value)) return;
    g_volume.store(std::clamp(value, 0.0f, 1.0f), std::memory_order_relaxed);
}

void AudioListener::OnEnable() {
    if (AudioSystem* s = world().GetSystem<AudioSystem>()) s->SetListener(this);
}

// Leaving the system's list hands hearing back to the most recently enabled listener that remains.
void AudioListener::OnDisable() {
    if (AudioSystem* s = world().GetSystem<AudioSystem>()) s->ForgetListener(this);
}
