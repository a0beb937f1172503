// Input scripts: strict reading with a located message for every problem, then playback in the
// input phase.
#include "platform/input/input_script.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/input/touch_controls.h"
#include "platform/scene/asset_database.h"
#include "platform/ui/ui.h"

namespace {

using Json = nlohmann::json;
using Kind = ScriptAction::Kind;

// Turns the text of an input script into a list of timed actions, then plays them into the running
// world. Loading narrows from file to text to JSON document, and a Reader checks the entries,
// collecting located messages as it goes; a single fault means no script is returned. The accepted
// actions are sorted by time. On each frame the player runs those that have come due and sends
// each to the log, the world's pause, the UI pointer or the touch controls. A playback failure is
// logged and the script continues.
struct ActionKey {
    const char* key;
    Kind kind;
};
// The one table of action names: the parser looks keys up here, and messages take their wording
// from it. A new Kind needs a row here, or no script can name it, and also a case in ReadPayload
// and in Run.
constexpr ActionKey kActionKeys[] = {
    {"click", Kind::Click},
    {"press", Kind::Press},
    {"release", Kind::Release},
    {"tap", Kind::Tap},
    {"axis", Kind::Axis},
    {"pause", Kind::Pause},
    {"resume", Kind::Resume},
    {"pointerDown", Kind::PointerDown},
    {"pointerMove", Kind::PointerMove},
    {"pointerUp", Kind::PointerUp},
    {"log", Kind::Log},
};

// Reverse lookup, so that a playback error can point at the same key the script's author wrote.
// The "?" is reached only by a Kind without a row in the table.
const char* KeyOf(Kind kind) {
    for (auto& k : kActionKeys)
        if (k.kind == kind) return k.key;
    return "?";
}

// Joined once, on the first call, then shared: "click, press, release, ...". Built from the table
// so that the messages list exactly the keys the parser accepts.
const std::string& ActionList() {
    static const std::string list = [] {
        std::string s;
        for (auto& k : kActionKeys) s += (s.empty() ? "" : ", ") + std::string(k.key);
        return s;
    }();
    return list;
}

// A key as a JSON pointer token.
std::string Token(const std::string& key) {
    // In a JSON pointer '/' separates tokens and '~' starts an escape, so both must be escaped
    // within a key: "a/b~c" becomes "a~1b~0c". Going character by character keeps the '~' of a
    // fresh escape from being escaped again.
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// A value as it would appear in the file, cut short for messages.
std::string Shown(const Json& v) {
    std::string s = v.dump();
    // 37 characters plus the three dots make 40, so a shortened value is never longer than the
    // longest one shown whole.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

// Checks entries and records faults for one Parse call. It holds references to the file name and
// the error list, so both must outlive it.
class Reader {
  public:
    Reader(const std::string& file, std::vector<std::string>& errors)
        : file_(file), errors_(errors) {}

    void Error(const std::string& pointer, const std::string& what) {
        errors_.push_back(file_ + ": " + (pointer.empty() ? "/" : pointer) + ": " + what);
        // Counted apart from errors_, because the caller's list may already hold messages from
        // elsewhere, and those must not make this script fail.
        ++count_;
    }
    int count() const { return count_; }

    // Reads one entry and carries on after a fault, so that one pass reports as many problems as
    // it can. The action is returned only if the count has not moved since the start; earlier
    // entries' faults don't reject this one.
    std::optional<ScriptAction> Action(const Json& j, const std::string& where) {
        if (!j.is_object()) {
            Error(where,
                  "an action is an object like {\"at\": 1.5, \"tap\": \"Jump\"}, not " + Shown(j));
            return std::nullopt;
        }
        const int before = count_;
        ScriptAction a;
        a.where = where;
        const char* chosen = nullptr;
        bool unknown = false;
        for (auto& [key, value] : j.items()) {
            const std::string at = where + "/" + Token(key);
            // These two are checked after the loop: whether "value" is allowed depends on the
            // action's kind, which isn't known until the keys have been gone through.
            if (key == "at" || key == "value") continue;
            const ActionKey* k = nullptr;
            for (auto& c : kActionKeys)
                if (key == c.key) k = &c;
            if (!k) {
                Error(at, "unknown key; an action has \"at\" and one of " + ActionList());
                unknown = true;
                continue;
            }
            // The JSON library hands keys over in sorted order, not file order. With both "tap"
            // and "press" in an entry, "press" is chosen and "tap" is the one reported.
            if (chosen) {
                Error(at, std::string("one action per entry, and this one already has \"") +
                              chosen + "\"");
                continue;
            }
            chosen = k->key;
            a.kind = k->kind;
            ReadPayload(a, value, at);
        }

        if (!j.contains("at")) {
            // The const operator[] must not be used for a key that is absent, so contains() has to
            // come first here, and likewise for "value" below.
            Error(where + "/at", "missing; every action says when it runs, in seconds");
        } else if (const Json& at = j["at"]; !at.is_number()) {
            Error(where + "/at", "must be a number of seconds, not " + Shown(at));
        } else if (a.at = at.get<double>(); !std::isfinite(a.at) || a.at < 0) {
            Error(where + "/at", "must be 0 or more seconds, not " + Shown(at));
        }

        // A misspelt action key has been reported already; no second line for the same slip.
        if (!chosen && !unknown) Error(where, "names no action; give one of " + ActionList());
        if (j.contains("value")) {
            if (chosen && a.kind != Kind::Axis)
                Error(where + "/value", "only an axis action takes a value");
            else if (chosen)
                ReadAxisValue(a, j["value"], where + "/value");
        } else if (chosen && a.kind == Kind::Axis) {
            Error(where + "/value", "missing; an axis action sets a value from -1 to 1");
        }
        if (count_ != before) return std::nullopt;
        return a;
    }

  private:
    // Stores what belongs to the action's key in the field its kind uses: text for names, paths
    // and log lines, point for pointer events. An axis gets only its name here; its number comes
    // through ReadAxisValue.
    void ReadPayload(ScriptAction& a, const Json& v, const std::string& at) {
        switch (a.kind) {
            case Kind::Click:
            case Kind::Press:
            case Kind::Release:
            case Kind::Tap:
            case Kind::Axis:
                // The type test must stay first, since get_ref throws on a value that is not a
                // string.
                if (!v.is_string() || v.get_ref<const std::string&>().empty())
                    Error(at, std::string("must be a ") +
                                  (a.kind == Kind::Click ? "scene path" : "control name") +
                                  " (a non-empty string), not " + Shown(v));
                else
                    a.text = v.get<std::string>();
                break;
            case Kind::Log:
                if (!v.is_string())
                    Error(at, "must be the text of the line, not " + Shown(v));
                else
                    a.text = v.get<std::string>();
                break;
            case Kind::Pause:
            case Kind::Resume:
                // Only the boolean passes: 1, "true" and false are all reported. False is refused
                // rather than read as the opposite action.
                if (v != Json(true))
                    Error(at, std::string("must be true (\"") +
                                  (a.kind == Kind::Pause ? "resume" : "pause") +
                                  "\" is the other way), not " + Shown(v));
                break;
            case Kind::PointerDown:
            case Kind::PointerMove:
            case Kind::PointerUp:
                // Array and size are tested before v[0] and v[1] are touched, as indexing past the
                // end of a const array is undefined.
                if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number() ||
                    !std::isfinite(v[0].get<double>()) || !std::isfinite(v[1].get<double>()))
                    Error(at, "must be a screen point [x, y] in pixels, not " + Shown(v));
                else
                    a.point = vec2(v[0].get<float>(), v[1].get<float>());
                break;
        }
    }

    void ReadAxisValue(ScriptAction& a, const Json& v, const std::string& at) {
        if (!v.is_number()) {
            Error(at, "must be a number from -1 to 1, not " + Shown(v));
            return;
        }
        const double d = v.get<double>();
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too. Both ends, -1 and 1, are allowed.
        if (!(d >= -1 && d <= 1)) {
            Error(at, Shown(v) + " is outside -1..1");
            return;
        }
        a.value = static_cast<float>(d);
    }

    const std::string& file_;
    std::vector<std::string>& errors_;
    int count_ = 0;
};

}  // namespace

std::optional<InputScript> InputScript::Load(const std::string& path,
                                             std::vector<std::string>& errors) {
    std::string why;
    auto text = ReadFileLimited(path, AssetDatabase::kMaxFileBytes, &why);
    if (!text) {
        errors.push_back(path + ": cannot open the input script (" + why + ")");
        return std::nullopt;
    }
    return ParseText(*text, path, errors);
}

std::optional<InputScript> InputScript::ParseText(std::string_view text, const std::string& file,
                                                  std::vector<std::string>& errors) {
    // Load has already applied this limit while reading, but text passed in directly has not been
    // through it.
    if (text.size() > AssetDatabase::kMaxFileBytes) {
        errors.push_back(file + ": the input script is larger than 8 MB");
        return std::nullopt;
    }
    auto doc = AssetDatabase::ParseJson(text, file, errors);
    if (!doc) return std::nullopt;
    return Parse(*doc, file, errors);
}

std::optional<InputScript> InputScript::Parse(const nlohmann::json& doc, const std::string& file,
                                              std::vector<std::string>& errors) {
    Reader r(file, errors);
    if (!doc.is_object()) {
        r.Error("", "an input script is an object with an \"actions\" list, not " + Shown(doc));
        return std::nullopt;
    }
    for (auto& [key, value] : doc.items())
        if (key != "actions") r.Error("/" + Token(key), "unknown key; a script has \"actions\"");
    // An empty "actions" list is valid and gives a player that is finished from the start.
    InputScript script;
    script.file = file;
    if (!doc.contains("actions")) {
        r.Error("/actions", "missing; the script lists its actions here");
    } else if (const Json& list = doc["actions"]; !list.is_array()) {
        r.Error("/actions", "must be a list of actions, not " + Shown(list));
    } else {
        for (size_t i = 0; i < list.size(); ++i)
            if (auto a = r.Action(list[i], "/actions/" + std::to_string(i)))
                script.actions.push_back(std::move(*a));
    }
    if (r.count() > 0) return std::nullopt;
    // Written in any order, played by time; actions at the same time keep the file's order.
    std::stable_sort(script.actions.begin(), script.actions.end(),
                     [](const ScriptAction& a, const ScriptAction& b) { return a.at < b.at; });
    return script;
}

// ---------------------------------------------------------------------------------------------
// Playback

InputScriptPlayer::InputScriptPlayer(InputScript script) : script_(std::move(script)) {}

// Several actions may run in one frame: after a long frame, everything that came due meanwhile is
// played at once, in order. Without a world nothing is consumed, so due actions wait for the first
// frame that has one.
void InputScriptPlayer::SampleInput() {
    World* w = World::CurrentOrNull();
    if (!w) return;
    // The frame's clock is a sum of float steps; the slack keeps "at": 0.5 on frame 30 at 60 Hz.
    const double now = w->clock().realtimeSinceStartup + 1e-6;
    while (next_ < script_.actions.size() && script_.actions[next_].at <= now)
        Run(*w, script_.actions[next_++]);
}

void InputScriptPlayer::Fail(const ScriptAction& a, std::string_view key,
                             std::string_view what) const {
    // The place in a.where was taken before sorting, so it gives the entry's index in the file,
    // not its turn in playback.
    Log::Error("{}: {}/{}: {}", script_.file, a.where, key, what);
}

// Goes by what each kind needs: log, pause and click are dealt with first, so they work without
// touch controls; pointer events need only the UI input; the remaining kinds need the touch
// controls.
void InputScriptPlayer::Run(World& world, const ScriptAction& a) {
    switch (a.kind) {
        case Kind::Log:
            Log::Info("{}", a.text);
            return;
        case Kind::Pause:
        case Kind::Resume:
            // Said in the log, so a headless run's output shows where the game was backgrounded.
            Log::Info("Input script: application {}", a.kind == Kind::Pause ? "paused" : "resumed");
            world.ApplicationPause(a.kind == Kind::Pause);
            return;
        case Kind::Click:
            Click(world, a);
            return;
        default:
            break;
    }
    if (a.kind == Kind::PointerDown || a.kind == Kind::PointerMove || a.kind == Kind::PointerUp) {
        if (UiInput* ui = UiInput::Current()) {
            if (a.kind == Kind::PointerDown)
                ui->PointerDown(a.point);
            else if (a.kind == Kind::PointerMove)
                ui->PointerMove(a.point);
            else
                ui->PointerUp(a.point);
            return;
        }
        Fail(a, KeyOf(a.kind), "there is no UI input to send the pointer to");
        return;
    }

    TouchControls* touch = TouchControls::Current();
    if (!touch) {
        Fail(a, KeyOf(a.kind), "there are no touch controls to send '" + a.text + "' to");
        return;
    }
    switch (a.kind) {
        case Kind::Press:
            touch->PressButton(a.text);
            break;
        case Kind::Release:
            touch->ReleaseButton(a.text);
            break;
        case Kind::Tap:
            touch->PressButton(a.text);
            touch->ReleaseButton(a.text);
            break;
        case Kind::Axis:
            touch->SetAxis(a.text, a.value);
            break;
        default:
            break;
    }
}

namespace {

// Whether any object, active or not, sits at the path (for a clearer message).
bool ExistsAnywhere(World& world, std::string_view path) {
    // For "A/B/C" the root is "A" and the rest, "B/C", is looked up beneath it. Without a slash
    // the position is npos, and substr then gives the whole path as the root.
    const size_t slash = path.find('/');
    const std::string_view root = path.substr(0, slash);
    bool found = false;
    world.ForEachObject([&](SceneObject& o) {
        // Once found, the remaining objects are skipped, so a later root of the same name can't
        // overwrite the result with a miss.
        if (found || o.transform().parent() || o.name != root) return;
        found = slash == std::string_view::npos || o.transform().Find(path.substr(slash + 1));
    });
    return found;
}

}  // namespace

// Resolves the path when the action runs, not when the script loads, so a script may click objects
// created during the run. Each missing requirement ends the click with its own message, before any
// pointer event is sent.
void InputScriptPlayer::Click(World& world, const ScriptAction& a) {
    SceneObject* target = world.Find(a.text);
    if (!target) {
        Fail(a, "click",
             ExistsAnywhere(world, a.text) ? "'" + a.text + "' is inactive; it cannot be clicked"
                                           : "no object at '" + a.text + "'");
        return;
    }
    UiInput* ui = UiInput::Current();
    if (!ui) {
        Fail(a, "click", "there is no UI input to click '" + a.text + "' with");
        return;
    }
    vec2 at{0};
    if (!ScreenCenterOf(*target, at)) {
        Fail(a, "click", "'" + a.text + "' has no place on the screen to click");
        return;
    }
    // Through the pointer, as a finger would: whatever blocks touches there blocks this too.
    ui->PointerDown(at);
    ui->PointerUp(at);
}
