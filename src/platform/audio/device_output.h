// The sound device behind the mixer (private to platform/audio; SDL stays in the .cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Mixer;

class DeviceOutput {
  public:
    // Opens the default playback device at the mixer's rate, stereo, fed by `mixer` from SDL's
    // audio thread. Null with `why` set when there is no device to open.
    static std::unique_ptr<DeviceOutput> Open(Mixer& mixer, std::string& why);
    ~DeviceOutput();
    DeviceOutput(const DeviceOutput&) = delete;
    DeviceOutput& operator=(const DeviceOutput&) = delete;

    void SetPaused(bool paused);
    const std::string& name() const { return name_; }  // "SDL pulseaudio"

  private:
    DeviceOutput() = default;
    uint32_t device_ = 0;
    std::string name_;
};
