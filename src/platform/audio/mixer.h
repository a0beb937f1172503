// The voice list and the mix (private to platform/audio). The game thread starts, stops and
// tunes voices; the device's thread (or the null output, on the game thread) mixes them. One
// mutex guards the list and is held only while it is read or changed; mixing allocates nothing
// and never frees a clip: finished voices keep theirs until the game thread reaps them.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/audio_clip.h"

class Mixer {
  public:
    static constexpr int kRate = AudioClip::kRate;
    static constexpr int kChannels = 2;  // the mix is stereo, interleaved
    // Voices sounding at once; past that the oldest non-looping voice gives way.
    static constexpr int kMaxVoices = 64;

    using VoiceId = uint64_t;  // 0 is no voice

    // What the game thread sets on a voice (per channel gains already hold volume, mute,
    // attenuation and pan; the listener volume is applied in the mix).
    struct Params {
        float left = 1, right = 1;
        float pitch = 1;  // playback rate, >= 0
        bool loop = false;
    };

    // Game thread. `owner` groups the voices of one audio source; `scale` multiplies the owner's
    // gains for this voice (one-shot volume). Returns 0 when nothing could be started.
    VoiceId Start(AudioClipRef clip, uint64_t owner, float scale, bool main, const Params& p);
    void StopOwner(uint64_t owner);
    void StopVoice(VoiceId id);
    void PauseOwner(uint64_t owner, bool paused);
    // Applies `p` to every voice of `owner` (loop only to its main voice).
    void SetOwnerParams(uint64_t owner, const Params& p);
    bool VoicePlaying(VoiceId id) const;  // not finished and not paused
    bool OwnerPlaying(uint64_t owner) const;
    bool OwnerHasVoices(uint64_t owner) const;  // any unfinished voice, paused or not
    double VoiceTime(VoiceId id) const;         // seconds into the clip, 0 when gone
    int activeVoices() const;
    // Releases the clips of finished voices.
    void Reap();

    // Either thread. Overwrites `out` with `frames` stereo frames and moves the play heads on.
    void Mix(float* out, int frames);
    // Moves the play heads on by `frames` without producing sound (the null output).
    void Advance(int frames);

  private:
    struct Voice {
        AudioClipRef clip;  // kept until the game thread reaps the finished voice
        VoiceId id = 0;     // 0: the slot is free
        uint64_t owner = 0;
        double position = 0;  // frames into the clip
        float scale = 1;
        Params params;
        bool main = false;
        bool paused = false;
        bool finished = false;
    };
    // Moves `v` on by `frames` at its pitch; true when it ran off the end of a non-looping clip.
    static bool Step(Voice& v, double frames);

    mutable std::mutex mutex_;
    std::array<Voice, kMaxVoices> voices_;
    VoiceId nextId_ = 1;
};
