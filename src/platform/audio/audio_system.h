// The audio engine system: owns the mixer and its output (an SDL2 device, or the null output for
// headless runs and machines without a device), keeps playing sources' volume, pitch and
// placement in tune once per frame, and advances the null output's play heads by real time.
//
//   world.AddSystem<AudioSystem>(app.headless);
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

class AudioListener;
class AudioSource;
class DeviceOutput;
class Mixer;

class AudioSystem : public EngineSystem {
  public:
    // `headless` uses the null output. Otherwise the default device is opened; when that fails
    // one line is logged and the null output takes over. A non-empty `contentRoot` is where clip
    // paths are read from (AudioClips::SetContentRoot).
    explicit AudioSystem(bool headless, std::string contentRoot = {});
    ~AudioSystem() override;

    // The current world's audio system, or null.
    static AudioSystem* Current();

    bool hasDevice() const { return device_ != nullptr; }
    const std::string& outputName() const;  // "null" or "SDL <driver>"
    int activeVoices() const;

    // With the null output: brings playing sources in tune, mixes the next frames into `stereo`
    // (interleaved left/right, at AudioClip::kRate) and moves the play heads on by as much. For
    // tests and offline tools; false (and `stereo` untouched) while a device is playing.
    bool Render(std::span<float> stereo);
    using EngineSystem::Render;  // the frame's render phase, which sound has nothing to do in

    void EndOfFrame() override;
    void ApplicationPause(bool paused) override;
    void Shutdown() override;

  private:
    friend class AudioSource;
    friend class AudioListener;

    uint64_t StartVoice(AudioSource& s, AudioClipRef clip, float scale, bool main);
    void StopVoice(uint64_t id);
    void StopVoices(AudioSource& s);
    void PauseVoices(AudioSource& s, bool paused);
    bool VoicePlaying(uint64_t id) const;
    bool SourcePlaying(const AudioSource& s) const;
    float VoiceTime(uint64_t id) const;
    void SetListener(AudioListener* l);
    void ForgetListener(AudioListener* l);
    void Tune();  // pushes every listed source's settings to its voices

    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<DeviceOutput> device_;
    std::vector<Ref<AudioSource>> sounding_;     // sources that started voices
    std::vector<Ref<AudioListener>> listeners_;  // enabled listeners, the last one hears
    double pendingFrames_ = 0;                   // the null output's part-frame of real time
    bool paused_ = false;
};
