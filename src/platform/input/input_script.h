// Scripted input: a JSON file of timed actions played into the touch controls, the UI pointer and
// the application's pause, so a headless run can be steered like a player's hands would.
//
//   { "actions": [
//       { "at": 8.5, "click": "MainMenu/Canvas/PlayButton" },
//       { "at": 9.0, "press": "Attack" }, { "at": 9.1, "release": "Attack" },
//       { "at": 10, "axis": "Vertical", "value": 1.0 },
//       { "at": 12, "pause": true }, { "at": 12.5, "resume": true },
//       { "at": 14, "tap": "Jump" },
//       { "at": 15, "pointerDown": [640, 360] }, { "at": 15.2, "pointerUp": [900, 360] },
//       { "at": 20, "log": "text" } ] }
//
// `at` is seconds of real (unscaled) time since the run started; the file may list actions in any
// order. Pointer positions are screen pixels, origin top-left, y down.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"
#include "platform/core/world.h"

struct ScriptAction {
    enum class Kind {
        Click,        // press and release the UI pointer on an active object's screen centre
        Press,        // a touch button goes down
        Release,      // ... and up
        Tap,          // down and up: pressed for exactly one frame
        Axis,         // a touch axis is set and held
        Pause,        // the application is paused (OnApplicationPause(true))
        Resume,       // ... and comes back
        PointerDown,  // raw UI pointer events at a screen point
        PointerMove,
        PointerUp,
        Log,  // a line in the log
    };
    double at = 0;  // seconds of unscaled time since the run started
    Kind kind = Kind::Log;
    std::string text;   // control name, scene path or log line
    float value = 0;    // Axis: -1..1
    vec2 point{0};      // Pointer*: screen pixels
    std::string where;  // the action's JSON pointer in the file ("/actions/3"), for messages
};

struct InputScript {
    std::string file;                   // names the script in every message
    std::vector<ScriptAction> actions;  // in the order they run (by time, then file order)

    // Reads and checks a script file. Every problem is added to `errors` as
    // "<file>: <JSON pointer>: what is wrong"; any problem means no script.
    static std::optional<InputScript> Load(const std::string& path,
                                           std::vector<std::string>& errors);
    static std::optional<InputScript> ParseText(std::string_view text, const std::string& file,
                                                std::vector<std::string>& errors);
    static std::optional<InputScript> Parse(const nlohmann::json& doc, const std::string& file,
                                            std::vector<std::string>& errors);
};

// Plays an input script, in the input phase of each frame: every action whose time has come runs,
// in order. Add it to the world before TouchControls and the UI input, so what it presses in a
// frame is seen by them, and by the game's Update, in that same frame.
//
// A click on an object that is missing, inactive or not on screen is logged with the file, the
// action's place and the path, and the script goes on.
class InputScriptPlayer : public EngineSystem {
  public:
    explicit InputScriptPlayer(InputScript script);

    const InputScript& script() const { return script_; }
    size_t played() const { return next_; }  // actions run so far
    bool finished() const { return next_ >= script_.actions.size(); }

    void SampleInput() override;

  private:
    void Run(World& world, const ScriptAction& a);
    void Click(World& world, const ScriptAction& a);
    // "<file>: /actions/3/click: " followed by `what`, as an error line.
    void Fail(const ScriptAction& a, std::string_view key, std::string_view what) const;

    InputScript script_;
    size_t next_ = 0;
};
