// A sound emitter on a scene object: one main clip (Play, Stop, Pause, loop) plus any number of
// overlapping one-shots. Playback time is real time, so a time scale of 0 does not stop sound.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

class AudioSource : public Component {
  public:
    AudioSource();
    // A copy (Instantiate) takes the settings and starts silent.
    AudioSource(const AudioSource& o);

    AudioClipRef clip;        // the main clip; Play does nothing without one
    float volume = 1;         // 0..1
    float pitch = 1;          // playback rate, 0..3; 2 plays an octave up in half the time
    bool mute = false;        // silent but still playing (and keeping time)
    bool loop = false;        // the main clip starts over until stopped
    bool playOnAwake = true;  // the main clip starts whenever the component is enabled
    float spatialBlend = 0;   // 0: plain stereo; 1: placed at the object, heard from the listener
    float minDistance = 1;    // metres: a placed sound this close is at full volume
    float maxDistance = 500;  // metres: beyond this it gets no quieter

    // Starts the main clip from the beginning (resumes it when paused). A disabled source, or one
    // in a world without an audio system, stays silent.
    void Play();
    // Stops the main clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // Plays `oneShot` over whatever is playing, at `volumeScale` × volume; Stop ends it, Play
    // does not.
    void PlayOneShot(AudioClipRef oneShot, float volumeScale = 1);
    // The same by content path ("audio/click.wav"), for scene events; a bad path is logged once.
    void PlayOneShot(const std::string& path);

    // True while the main clip or a one-shot sounds (muted counts, paused does not).
    bool isPlaying() const;
    // Seconds into the main clip; 0 when it is not playing.
    float time() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class AudioSystem;
    uint64_t owner_;          // groups this source's voices in the mixer
    uint64_t mainVoice_ = 0;  // the main clip's voice, 0 when none
    bool paused_ = false;
    bool listed_ = false;  // in the audio system's list of sources to keep in tune
};
