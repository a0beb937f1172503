// The SDL2 playback device: SDL's audio thread pulls mixed frames through a callback.
#include "platform/audio/device_output.h"

#include <SDL.h>

#include "platform/audio/mixer.h"

namespace {

void Feed(void* user, Uint8* stream, int len) {
    const int frames = len / static_cast<int>(sizeof(float) * Mixer::kChannels);
    static_cast<Mixer*>(user)->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

std::unique_ptr<DeviceOutput> DeviceOutput::Open(Mixer& mixer, std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = Mixer::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::kChannels;
    // About 21 ms a buffer: short enough for a click to follow a tap, long enough not to starve.
    want.samples = 1024;
    want.callback = Feed;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants, the mixer stays as it is.
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<DeviceOutput> out(new DeviceOutput());
    out->device_ = dev;
    const char* driver = SDL_GetCurrentAudioDriver();
    out->name_ = std::string("SDL ") + (driver ? driver : "audio");
    SDL_PauseAudioDevice(dev, 0);
    return out;
}

DeviceOutput::~DeviceOutput() {
    // Closing waits for a callback in progress, so the mixer outlives every use of it.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void DeviceOutput::SetPaused(bool paused) {
    SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}
