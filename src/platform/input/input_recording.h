// A recorded run: what it started from and, frame by frame, the input the game sampled (touch
// axes and buttons, UI pointer events, pause and resume, the screen size) with the real frame
// times, plus a state hash every second. `brakka --record FILE` writes one, `brakka --replay FILE`
// plays it back.
//
//   { "format": "brakka-replay", "version": 2, "build": "0.1.0", "content": "9f3c...",
//     "files": { "scenes/city.json": "5be1...", ... },
//     "seed": 1, "scene": "", "level": 0, "args": ["--headless", ...],
//     "prefs": { "Cash": 100, "Name": "text" }, "gameData": "<hex bytes of Quillmoor.Data>",
//     "frames": 3600, "dt": [[3600, 0.016666668]],
//     "input": [[120, [["a", "Vertical", 1]], [["p", "Attack"]]], ...],
//     "checks": [[60, "5be1...", [[12, 3735928559], ...]], ...] }
//
// Input events: ["a", axis, value] SetAxis, ["d", axis, delta] AddAxisDelta, ["p", button] and
// ["r", button] press and release, ["D"|"M"|"U", x, y] UI pointer down, move, up, ["P"] pause,
// ["R"] resume, ["S", width, height] the screen's size. A check holds the frame, the hash of the
// whole state and, per object (by a key from its place in the hierarchy), the object's own hash
// where it changed since the previous check.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

struct InputEvent {
    enum class Kind {
        Axis,
        AxisDelta,
        Press,
        Release,
        PointerDown,
        PointerMove,
        PointerUp,
        Pause,
        Resume,
        Resize  // the screen's size in pixels (point), on the first frame and at each change
    };
    Kind kind = Kind::Axis;
    std::string name;  // axis or button
    float value = 0;
    vec2 point{0};
    bool operator==(const InputEvent&) const = default;
};

struct StateCheck {
    int64_t frame = 0;
    uint64_t hash = 0;
    std::vector<std::pair<uint32_t, uint32_t>> changed;  // object key, object hash
};

struct InputRecording {
    static constexpr int kVersion = 2;
    static constexpr size_t kMaxFileBytes = 64u << 20;
    static constexpr int64_t kMaxFrames = 60ll * 60 * 60 * 24;  // a day at 60 frames a second
    static constexpr size_t kMaxEventsPerFrame = 256;
    static constexpr size_t kMaxNameBytes = 64;

    std::string build;    // the version of the build that recorded it
    std::string content;  // the hash of `files`, as hex, for people
    // Every content file the run read (path in the content folder -> its bytes' hash, hex): the
    // recording plays back while these are unchanged.
    std::map<std::string, std::string> files;
    uint64_t seed = 1;
    std::string scene;
    std::optional<int> level;
    std::vector<std::string> args;  // the recording's command line, for people
    struct Pref {
        bool isText = false;
        int number = 0;
        std::string text;
    };
    std::map<std::string, Pref> prefs;                 // the preference store at the start
    std::optional<std::string> gameData;               // the game-data file's bytes at the start
    std::vector<float> frameTimes;                     // one per frame
    std::map<int64_t, std::vector<InputEvent>> input;  // by frame (1 = the first)
    std::vector<StateCheck> checks;

    std::string ToJson() const;
    // Every fault is "<file>: <JSON pointer>: what is wrong"; any fault means no recording.
    static std::optional<InputRecording> Parse(std::string_view text, const std::string& file,
                                               std::string& error);
    static std::optional<InputRecording> Load(const std::string& path, std::string& error);
};

// Where the touch controls and the UI pointer report what they are told, while a recorder
// listens. One at a time; null when nobody records.
class InputTap {
  public:
    virtual ~InputTap() = default;
    virtual void Note(const InputEvent& e) = 0;
    static InputTap* active;
    // While set, notes are dropped: writes that other recorded input causes (UI handlers).
    static int muted;
    struct Mute {
        Mute() { ++muted; }
        ~Mute() { --muted; }
    };
};
