// Audio types for scene data: the source's settings and the operations scene events call.
#include "platform/audio/audio_types.h"

#include "platform/audio/audio.h"
#include "platform/audio/audio_codec.h"
#include "platform/reflect/registry.h"

// Binds names used in scene data to AudioSource members through one chain: fields by member
// pointer, operations by method pointer. The cast on PlayOneShot fixes which signature is
// registered, the one that takes a string and returns nothing.
void RegisterAudioTypes(Registry& r) {
    r.Component<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("mute", &AudioSource::mute)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Operation("Play", &AudioSource::Play)
        .Operation("Stop", &AudioSource::Stop)
        .Operation("Pause", &AudioSource::Pause)
        .Operation("UnPause", &AudioSource::UnPause)
        .Operation("PlayOneShot", static_cast<void (AudioSource::*)(const std::string&)>(
                                      &AudioSource::PlayOneShot));
    // Registered by name alone: the listener exposes no fields or operations here.
    r.Component<AudioListener>("AudioListener");
}
