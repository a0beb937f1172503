// Record and replay of a run: the recorder notes what the input phase was told and a state hash
// every second; the replayer feeds the same input back at the same frames and compares.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/world.h"
#include "platform/input/input_recording.h"

// The content files a run reads, each with its bytes' hash (16 hex digits), by their path in the
// content folder: a recording plays back while these are unchanged, whatever else changes.
class ContentReads {
  public:
    explicit ContentReads(const std::string& contentDir);  // notes every read from here on
    ~ContentReads();                                       // ... until here
    ContentReads(const ContentReads&) = delete;
    ContentReads& operator=(const ContentReads&) = delete;
    std::map<std::string, std::string> Files() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
// One hash of a file list (as hex), for people comparing recordings.
std::string FilesHash(const std::map<std::string, std::string>& files);
// The files of `files` whose bytes differ in `contentDir` now, or that are gone.
std::vector<std::string> ChangedContent(const std::string& contentDir,
                                        const std::map<std::string, std::string>& files);

// What a state hash covers: every active object's name, position and rotation, its animator's
// states and parameters, the health of characters and buildings; the count of buildings still
// standing; the preference store's values; the random generator.
struct StateSnapshot {
    uint64_t hash = 0;
    std::unordered_map<uint32_t, uint32_t> objects;   // the object's key -> the object's own hash
    std::unordered_map<uint32_t, std::string> paths;  // the key -> "Parent/Child", when asked
};
// Only objects active in the hierarchy are covered.
StateSnapshot TakeSnapshot(World& world, bool withPaths = false);

// The build as a recording names it: the version and the scheme of the state hash, which changes
// whenever what the hash covers does (a recording of another scheme cannot match).
std::string RecordingBuild();

inline constexpr int kFramesPerCheck = 60;  // a check every second of a 60 Hz run

// Added right before the touch controls: what every input source wrote during a frame (devices
// before the frame, the script and the bot in the input phase) is the frame's input.
class InputRecorder : public EngineSystem, public InputTap {
  public:
    // `reads` (not owned) lists the content files read, up to the moment the file is written.
    InputRecorder(World& world, InputRecording header, std::string path, const ContentReads* reads);
    ~InputRecorder() override;

    void Note(const InputEvent& e) override;
    void SampleInput() override;
    void EndOfFrame() override;
    void ApplicationPause(bool paused) override;
    void Shutdown() override;  // writes the file
    bool Write(std::string& error);

  private:
    World& world_;
    InputRecording rec_;
    std::string path_;
    const ContentReads* reads_;
    std::vector<InputEvent> pending_;
    std::unordered_map<uint32_t, uint32_t> last_;
    vec2 screen_{0};  // the size last noted
    bool written_ = false;
};

class InputReplayer : public EngineSystem {
  public:
    InputReplayer(World& world, InputRecording rec);

    void SampleInput() override;
    void EndOfFrame() override;

    // The real time of the next frame, as recorded.
    float FrameTime() const;
    int64_t frames() const { return static_cast<int64_t>(rec_.frameTimes.size()); }
    bool diverged() const { return diverged_; }
    size_t checksPassed() const { return passed_; }

  private:
    void ApplyScreenSize();

    World& world_;
    InputRecording rec_;
    vec2 screen_{0};  // the recorded screen size; 0 until the first one is read
    size_t nextCheck_ = 0;
    std::unordered_map<uint32_t, uint32_t> expected_;  // the recorded objects, as of the last check
    bool diverged_ = false;
    size_t passed_ = 0;
    int64_t lastEqual_ = 0;  // the frame of the last check that matched (0: the start)
};
