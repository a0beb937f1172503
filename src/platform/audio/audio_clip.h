// Sound clips: WAV files decoded to float frames at the mixer's rate, shared through a cache keyed
// by content path ("audio/click.wav").
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class AudioClip {
  public:
    // Frames per second of every decoded clip; the mixer runs at the same rate, so playing a clip
    // never resamples.
    static constexpr int kRate = 48000;
    // Longer files are refused: nothing in the game lasts minutes, a header that says so is lying.
    static constexpr double kMaxSeconds = 600;

    // Decodes a RIFF/WAVE file held in memory: PCM of 8, 16, 24 or 32 bits or 32-bit float, mono
    // or stereo, at any rate from 1 kHz to 384 kHz. `label` names the file in messages. On failure
    // returns null and sets `error` to a located message:
    //   "content/audio/hit.wav: byte 36: the 'data' chunk claims 88200 bytes; only 1000 are left"
    static std::shared_ptr<AudioClip> FromWav(std::span<const uint8_t> bytes, std::string label,
                                              std::string& error);
    // A clip made in code (tests, generated tones): `samples` interleaved, at kRate. Null when
    // `channels` is not 1 or 2 or there is not one whole frame.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, int channels,
                                                  std::vector<float> samples);

    const std::string& name() const { return name_; }  // the content path, or the given name
    int channels() const { return channels_; }         // 1 or 2
    size_t frames() const { return samples_.size() / static_cast<size_t>(channels_); }
    float length() const { return static_cast<float>(frames()) / kRate; }  // seconds
    int sourceRate() const { return sourceRate_; }  // frames per second of the file
    const float* data() const { return samples_.data(); }
    float Sample(size_t frame, int channel) const {
        return samples_[frame * static_cast<size_t>(channels_) + static_cast<size_t>(channel)];
    }

  private:
    std::string name_;
    int channels_ = 1;
    int sourceRate_ = kRate;
    std::vector<float> samples_;  // interleaved, -1..1
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

// The process's clips: each content path is decoded once and shared by every world and source.
// Main thread only.
namespace AudioClips {
// Bigger files are refused before they are read.
constexpr size_t kMaxFileBytes = 64u << 20;

// The clip at a content path ("audio/click.wav"), read from the content folder on first use. On
// failure returns null and sets `error` ("content/audio/x.wav: no such file"); the failure is
// remembered, so a broken file is read once.
AudioClipRef Load(std::string_view path, std::string& error);
// Load for code that plays by name: a failure is logged, once per path.
AudioClipRef LoadOrLog(std::string_view path);
// The folder content paths are read from; empty means the asset database's default. Changing it
// empties the cache.
void SetContentRoot(std::string root);
const std::string& ContentRoot();
void Clear();
}  // namespace AudioClips

// Scene data names clips by content path; the reader lives in audio_codec.h, which only
// registration files include. Declared here so a registration file that forgets it fails to
// compile instead of reading clips as unknown records.
template <class T, class Enable>
struct Codec;
template <>
struct Codec<AudioClipRef, void>;
