// The audio system: mixer, output, and the once-a-frame tuning of playing sources.
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/device_output.h"
#include "platform/audio/mixer.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace {

const std::string kNullName = "null";

// What a source's settings and place make of its voices. A placed sound fades with the inverse
// of its distance (clamped to minDistance..maxDistance) and pans toward the side it is on.
Mixer::Params ParamsFor(const AudioSource& s, const AudioListener* listener) {
    Mixer::Params p;
    const float volume = s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f);
    const float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
    float gain = 1, pan = 0;
    if (blend > 0 && listener) {
        const Transform& ears = listener->transform();
        const vec3 d = s.transform().position() - ears.position();
        const float dist = glm::length(d);
        const float near = std::max(s.minDistance, 1e-3f);
        const float far = std::max(s.maxDistance, near);
        gain = near / std::clamp(dist, near, far);
        if (dist > 1e-4f) pan = glm::dot(d / dist, ears.right());
        gain = 1 + (gain - 1) * blend;
        pan *= blend;
    }
    // Balance rather than constant power: a centred sound plays at its plain volume in both ears.
    p.left = volume * gain * std::min(1.0f, 1 - pan);
    p.right = volume * gain * std::min(1.0f, 1 + pan);
    p.pitch = std::isfinite(s.pitch) ? std::clamp(s.pitch, 0.0f, 3.0f) : 1.0f;
    p.loop = s.loop;
    return p;
}

}  // namespace

AudioSystem::AudioSystem(bool headless, std::string contentRoot)
    : mixer_(std::make_unique<Mixer>()) {
    // A listed source has had a voice since the last tune: twice the voices is room for a frame
    // of steps cutting each other off.
    sounding_.reserve(2 * Mixer::kMaxVoices);
    if (!contentRoot.empty()) AudioClips::SetContentRoot(std::move(contentRoot));
    if (!headless) {
        std::string why;
        device_ = DeviceOutput::Open(*mixer_, why);
        if (device_)
            Log::Info("Audio: playing through {}", device_->name());
        else
            Log::Warn("Audio: no sound device ({}); playing silently", why);
    }
}

AudioSystem::~AudioSystem() {
    Shutdown();
}

AudioSystem* AudioSystem::Current() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSystem<AudioSystem>() : nullptr;
}

const std::string& AudioSystem::outputName() const {
    return device_ ? device_->name() : kNullName;
}

int AudioSystem::activeVoices() const {
    return mixer_->activeVoices();
}

uint64_t AudioSystem::StartVoice(AudioSource& s, AudioClipRef clip, float scale, bool main) {
    const AudioListener* l = listeners_.empty() ? nullptr : listeners_.back().get();
    const uint64_t id =
        mixer_->Start(std::move(clip), s.owner_, std::max(scale, 0.0f), main, ParamsFor(s, l));
    if (id == 0) {
        Log::Debug("Audio: every voice is busy; a sound of '{}' was dropped", s.name());
        return 0;
    }
    if (!s.listed_) {
        s.listed_ = true;
        sounding_.push_back(Ref<AudioSource>(&s));
    }
    return id;
}

void AudioSystem::StopVoice(uint64_t id) {
    mixer_->StopVoice(id);
}
void AudioSystem::StopVoices(AudioSource& s) {
    mixer_->StopOwner(s.owner_);
}
void AudioSystem::PauseVoices(AudioSource& s, bool paused) {
    mixer_->PauseOwner(s.owner_, paused);
}
bool AudioSystem::VoicePlaying(uint64_t id) const {
    return mixer_->VoicePlaying(id);
}
bool AudioSystem::SourcePlaying(const AudioSource& s) const {
    return mixer_->OwnerPlaying(s.owner_);
}
float AudioSystem::VoiceTime(uint64_t id) const {
    return static_cast<float>(mixer_->VoiceTime(id));
}

void AudioSystem::SetListener(AudioListener* l) {
    ForgetListener(l);
    listeners_.push_back(Ref<AudioListener>(l));
}

void AudioSystem::ForgetListener(AudioListener* l) {
    std::erase_if(listeners_, [l](const Ref<AudioListener>& r) { return !r || r.get() == l; });
}

void AudioSystem::Tune() {
    while (!listeners_.empty() && !listeners_.back()) listeners_.pop_back();
    const AudioListener* l = listeners_.empty() ? nullptr : listeners_.back().get();
    for (size_t i = 0; i < sounding_.size();) {
        AudioSource* s = sounding_[i].get();
        if (s && mixer_->OwnerHasVoices(s->owner_)) {
            mixer_->SetOwnerParams(s->owner_, ParamsFor(*s, l));
            ++i;
            continue;
        }
        if (s) s->listed_ = false;
        sounding_[i] = sounding_.back();
        sounding_.pop_back();
    }
}

bool AudioSystem::Render(std::span<float> stereo) {
    if (device_) return false;
    Tune();
    mixer_->Mix(stereo.data(), static_cast<int>(stereo.size() / Mixer::kChannels));
    return true;
}

void AudioSystem::EndOfFrame() {
    Tune();
    if (!device_ && !paused_) {
        // The null output plays in real time: headless runs and tests see sounds end when they
        // would have been heard to end.
        pendingFrames_ +=
            static_cast<double>(World::Current().clock().unscaledDeltaTime) * Mixer::kRate;
        // A stall of minutes is not replayed: whatever was playing has ended by then anyway.
        const double whole =
            std::min(std::floor(pendingFrames_), AudioClip::kMaxSeconds * Mixer::kRate);
        pendingFrames_ -= whole;
        if (whole > 0) mixer_->Advance(static_cast<int>(whole));
    }
    mixer_->Reap();
}

void AudioSystem::ApplicationPause(bool paused) {
    paused_ = paused;
    if (device_) device_->SetPaused(paused);
}

void AudioSystem::Shutdown() {
    device_.reset();  // the device's thread stops before the mixer goes
    sounding_.clear();
    listeners_.clear();
}
