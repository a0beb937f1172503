// The audio source: settings here, voices in the world's audio system.
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace {

// Gives each source a number of its own, by which its voices are stopped, paused and tuned as a
// group.
uint64_t NextOwner() {
    static uint64_t next = 1;
    return next++;
}

// The world's audio system, when the source may sound at all.
AudioSystem* SystemFor(const AudioSource& s) {
    if (!s.isActiveAndEnabled()) return nullptr;
    AudioSystem* sys = s.world().GetSystem<AudioSystem>();
    if (!sys) {
        // The flag is shared by all sources, so the message appears once per process rather than
        // once per source.
        static bool told = false;
        if (!told) {
            told = true;
            Log::Debug("AudioSource on '{}': the world has no audio system; sources stay silent",
                       s.name());
        }
    }
    return sys;
}

}  // namespace

AudioSource::AudioSource() : owner_(NextOwner()) {}

// Written out because owner_ must be new and the voice, paused and listed state must start at
// their defaults. A copied listed_ would make StartVoice skip adding the copy to the tuning list.
// A new setting has to be added here too.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      mute(o.mute),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      spatialBlend(o.spatialBlend),
      minDistance(o.minDistance),
      maxDistance(o.maxDistance),
      owner_(NextOwner()) {}

void AudioSource::Play() {
    AudioSystem* sys = SystemFor(*this);
    if (!sys || !clip) return;
    if (paused_) {
        UnPause();
        // Resuming is enough if the main voice still exists. If the pause caught just one-shots,
        // they resume and the main clip starts below.
        if (sys->VoicePlaying(mainVoice_)) return;
    }
    sys->StopVoice(mainVoice_);
    // This is 0 when the mixer had no free voice, which leaves the source without a main voice.
    mainVoice_ = sys->StartVoice(*this, clip, 1, true);
}

void AudioSource::Stop() {
    paused_ = false;
    mainVoice_ = 0;
    // Asks the world directly, since SystemFor gives null for a disabled source and its voices
    // must still be stopped.
    if (AudioSystem* sys = world().GetSystem<AudioSystem>()) sys->StopVoices(*this);
}

void AudioSource::Pause() {
    if (AudioSystem* sys = SystemFor(*this)) {
        // Set inside the check, so a source that cannot sound is not marked as paused.
        paused_ = true;
        sys->PauseVoices(*this, true);
    }
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    if (AudioSystem* sys = world().GetSystem<AudioSystem>()) sys->PauseVoices(*this, false);
}

void AudioSource::PlayOneShot(AudioClipRef oneShot, float volumeScale) {
    AudioSystem* sys = SystemFor(*this);
    if (!sys || !oneShot) return;
    // The voice id is not kept, so Play cannot cut a one-shot off; Stop reaches it through the
    // owner number.
    sys->StartVoice(*this, std::move(oneShot), volumeScale, false);
}

void AudioSource::PlayOneShot(const std::string& path) {
    if (AudioClipRef c = AudioClips::LoadOrLog(path)) PlayOneShot(std::move(c));
}

bool AudioSource::isPlaying() const {
    const AudioSystem* sys = SystemFor(*this);
    return sys && sys->SourcePlaying(*this);
}

float AudioSource::time() const {
    const AudioSystem* sys = SystemFor(*this);
    return sys ? sys->VoiceTime(mainVoice_) : 0.0f;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}
