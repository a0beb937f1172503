// The recording file: JSON through nlohmann, every value checked and bounded as it is read.
#include "platform/input/input_recording.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/files.h"
#include "platform/scene/asset_database.h"

// Converts an InputRecording to JSON text and back. ToJson writes it; Load reads a file of limited
// size and hands the text to Parse, which checks the document key by key and fills a fresh
// recording. Parse shares one Reader with ReadEvent, and the first fault ends the read with an
// error and no recording, so a caller does not get a half-filled one. The writer and the reader
// must agree on event codes, hex digits and the [count, seconds] form of frame times. The two
// InputTap statics start out null and zero.
InputTap* InputTap::active = nullptr;
int InputTap::muted = 0;

namespace {
using Json = nlohmann::json;

constexpr std::string_view kFormat = "brakka-replay";

// One-letter codes keep the file small. Case matters: "p" is a press and "P" a pause, "r" a
// release and "R" a resume. A new kind needs a code here, an entry in ReadEvent's table and a case
// in both switches.
const char* Code(InputEvent::Kind k) {
    switch (k) {
        case InputEvent::Kind::Axis:
            return "a";
        case InputEvent::Kind::AxisDelta:
            return "d";
        case InputEvent::Kind::Press:
            return "p";
        case InputEvent::Kind::Release:
            return "r";
        case InputEvent::Kind::PointerDown:
            return "D";
        case InputEvent::Kind::PointerMove:
            return "M";
        case InputEvent::Kind::PointerUp:
            return "U";
        case InputEvent::Kind::Pause:
            return "P";
        case InputEvent::Kind::Resume:
            return "R";
        case InputEvent::Kind::Resize:
            return "S";
    }
    // Reached only by a value outside the enum; ReadEvent refuses this code as unknown.
    return "?";
}

std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The bytes are taken as unsigned because a negative char shifted right would index before the
    // digits. The byte 0xAF becomes "af", high half first.
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Reads with a JSON pointer kept for the message; the first fault stops the read.
struct Reader {
    std::string file;
    std::string error;
    // Keeps only the first message, since later ones may just follow from it. Returning false lets
    // a caller record the fault and give up in one statement; an empty `where` stands for the
    // whole document and is shown as "/".
    bool Fail(const std::string& where, const std::string& what) {
        if (error.empty())
            error = fmt::format("{}: {}: {}", file, where.empty() ? "/" : where, what);
        return false;
    }
    // Both limits are inclusive. `out` may already hold the refused value when this returns false,
    // so callers use it only on success. Quoted values are cut to 40 characters to keep the
    // message short.
    bool Number(const Json& j, const std::string& where, double lo, double hi, double& out) {
        if (!j.is_number()) return Fail(where, "expected a number, got " + j.dump().substr(0, 40));
        out = j.get<double>();
        if (!std::isfinite(out) || out < lo || out > hi)
            return Fail(where, fmt::format("expected a number from {} to {}, got {}", lo, hi,
                                           j.dump().substr(0, 40)));
        return true;
    }
    // `max` counts bytes, not characters, so a UTF-8 letter outside ASCII uses up more than one.
    bool Text(const Json& j, const std::string& where, size_t max, std::string& out) {
        if (!j.is_string()) return Fail(where, "expected a text, got " + j.dump().substr(0, 40));
        out = j.get<std::string>();
        if (out.size() > max) return Fail(where, fmt::format("a text longer than {} bytes", max));
        return true;
    }
};

// Checks the code first, then the exact length of the array for that kind, then each value. On
// failure `e` may be partly filled, so the caller must drop it.
bool ReadEvent(Reader& r, const Json& j, const std::string& where, InputEvent& e) {
    if (!j.is_array() || j.empty() || !j[0].is_string())
        return r.Fail(where, "expected an event like [\"p\", \"Attack\"]");
    const std::string code = j[0].get<std::string>();
    using K = InputEvent::Kind;
    // The reverse of Code; the two lists must hold the same pairs, or a recording written here
    // could not be read back.
    static const std::pair<const char*, K> kinds[] = {
        {"a", K::Axis},        {"d", K::AxisDelta},   {"p", K::Press},     {"r", K::Release},
        {"D", K::PointerDown}, {"M", K::PointerMove}, {"U", K::PointerUp}, {"P", K::Pause},
        {"R", K::Resume},      {"S", K::Resize}};
    bool known = false;
    for (auto& [c, k] : kinds)
        if (code == c) e.kind = k, known = true;
    if (!known) return r.Fail(where + "/0", "unknown event '" + code.substr(0, 8) + "'");
    double v = 0, x = 0, y = 0;
    switch (e.kind) {
        case K::Axis:
        case K::AxisDelta:
            if (j.size() != 3) return r.Fail(where, "an axis event is [code, axis, value]");
            // Each step runs only if the one before it succeeded, so the value is stored only
            // after its range check; the comma then makes the whole expression true.
            return r.Text(j[1], where + "/1", InputRecording::kMaxNameBytes, e.name) &&
                   r.Number(j[2], where + "/2", -1e6, 1e6, v) && ((e.value = float(v)), true);
        case K::Press:
        case K::Release:
            if (j.size() != 2) return r.Fail(where, "a button event is [code, button]");
            return r.Text(j[1], where + "/1", InputRecording::kMaxNameBytes, e.name);
        case K::PointerDown:
        case K::PointerMove:
        case K::PointerUp:
            if (j.size() != 3) return r.Fail(where, "a pointer event is [code, x, y]");
            if (!r.Number(j[1], where + "/1", -1e5, 1e5, x) ||
                !r.Number(j[2], where + "/2", -1e5, 1e5, y))
                return false;
            e.point = vec2(float(x), float(y));
            return true;
        case K::Pause:
        case K::Resume:
            if (j.size() != 1) return r.Fail(where, "a pause event is [code]");
            return true;
        case K::Resize:
            if (j.size() != 3) return r.Fail(where, "a resize event is [code, width, height]");
            if (!r.Number(j[1], where + "/1", 1, 16384, x) ||
                !r.Number(j[2], where + "/2", 1, 16384, y))
                return false;
            // A pointer may lie between pixels, but a size may not: 1280.5 is within the range and
            // is still refused. Whole numbers up to 16384 fit a float exactly.
            if (x != std::floor(x) || y != std::floor(y))
                return r.Fail(where, "a screen size is whole pixels");
            e.point = vec2(float(x), float(y));
            return true;
    }
    return false;
}

// Accepts lower-case digits only, as Hex writes them, and an even number of them. An empty text
// gives empty bytes and succeeds. After a false return `out` may hold the bytes decoded so far.
bool FromHex(std::string_view hex, std::string& out) {
    if (hex.size() % 2) return false;
    out.clear();
    out.reserve(hex.size() / 2);
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // For "af" this is 10 * 16 + 15 = 175, the byte Hex started from.
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}
}  // namespace

std::string InputRecording::ToJson() const {
    Json j;
    j["format"] = kFormat;
    j["version"] = kVersion;
    j["build"] = build;
    j["content"] = content;
    j["files"] = files;
    j["seed"] = seed;
    j["scene"] = scene;
    // An unset level is written as null, which Parse reads as unset, so it stays distinct from
    // level 0.
    j["level"] = level ? Json(*level) : Json(nullptr);
    j["args"] = args;
    Json p = Json::object();
    // The JSON type carries isText: a text preference "5" is written with quotes and a number 5
    // without, and Parse tells them apart by that alone.
    for (auto& [k, v] : prefs) p[k] = v.isText ? Json(v.text) : Json(v.number);
    j["prefs"] = p;
    j["gameData"] = gameData ? Json(Hex(*gameData)) : Json(nullptr);
    j["frames"] = frameTimes.size();
    // Frame times run-length encoded: a headless run is one entry.
    Json dt = Json::array();
    for (size_t i = 0; i < frameTimes.size();) {
        // Grows n while the following times are exactly equal, so 0.02, 0.02, 0.02, 0.05 becomes
        // two entries with counts 3 and 1. n starts at 1, so the outer loop moves on every time.
        size_t n = 1;
        while (i + n < frameTimes.size() && frameTimes[i + n] == frameTimes[i]) ++n;
        // The float is widened to a double when written: 0.1f appears as about 0.10000000149 and
        // turns back into the same float when read.
        dt.push_back(Json::array({n, frameTimes[i]}));
        i += n;
    }
    j["dt"] = dt;
    Json in = Json::array();
    for (auto& [frame, events] : input) {
        // A row is the frame number followed by its events, so the reader finds the first event at
        // index 1.
        Json row = Json::array({frame});
        for (const InputEvent& e : events) {
            Json ev = Json::array({Code(e.kind)});
            switch (e.kind) {
                case InputEvent::Kind::Axis:
                case InputEvent::Kind::AxisDelta:
                    ev.push_back(e.name), ev.push_back(e.value);
                    break;
                case InputEvent::Kind::Press:
                case InputEvent::Kind::Release:
                    ev.push_back(e.name);
                    break;
                case InputEvent::Kind::PointerDown:
                case InputEvent::Kind::PointerMove:
                case InputEvent::Kind::PointerUp:
                case InputEvent::Kind::Resize:
                    // A resize travels in `point` too, as width and height, and so shares the
                    // pointer events' form.
                    ev.push_back(e.point.x), ev.push_back(e.point.y);
                    break;
                default:
                    break;
            }
            row.push_back(ev);
        }
        in.push_back(row);
    }
    j["input"] = in;
    Json cs = Json::array();
    for (const StateCheck& c : checks) {
        Json changed = Json::array();
        for (auto [key, h] : c.changed) changed.push_back(Json::array({key, h}));
        // The hash is written as 16 hex digits with leading zeros because Reader::Number goes
        // through a double, which is exact only up to 2^53. The smaller changed-object pairs stay
        // plain numbers.
        cs.push_back(Json::array({c.frame, fmt::format("{:016x}", c.hash), changed}));
    }
    j["checks"] = cs;
    // One line per input frame and check keeps diffs of re-recordings readable.
    std::string out = j.dump();
    return out + "\n";
}

// The size limit applies before any parsing, so an oversized file is refused without building a
// document from it.
std::optional<InputRecording> InputRecording::Load(const std::string& path, std::string& error) {
    std::string why;
    auto text = ReadFileLimited(path, kMaxFileBytes, &why);
    if (!text) {
        error = path + ": cannot read the recording: " + why;
        return std::nullopt;
    }
    return Parse(*text, path, error);
}

// Goes from the keys that identify the file to its contents, so a file of another kind is reported
// as such and not as missing some later key. `file` is used only in messages.
std::optional<InputRecording> InputRecording::Parse(std::string_view text, const std::string& file,
                                                    std::string& error) {
    std::vector<std::string> errors;
    auto doc = AssetDatabase::ParseJson(text, file, errors);
    if (!doc) {
        error = errors.empty() ? file + ": not JSON" : errors.front();
        return std::nullopt;
    }
    Reader r{file, {}};
    const Json& j = *doc;
    InputRecording rec;
    // Copies the recorded fault to the caller. The returns below use the comma operator: Fail
    // records the message, then done() supplies the empty result.
    auto done = [&]() -> std::optional<InputRecording> {
        error = r.error;
        return std::nullopt;
    };
    if (!j.is_object()) return r.Fail("", "a recording is an object"), done();
    // The contains test has to come first, since reading an absent key from a const nlohmann
    // object is undefined. The pointer returned refers into doc, which lives until Parse ends.
    auto need = [&](const char* key) -> const Json* {
        if (!j.contains(key)) return r.Fail(std::string("/") + key, "missing"), nullptr;
        return &j[key];
    };
    const Json* f = need("format");
    if (!f) return done();
    if (!f->is_string() || f->get<std::string>() != kFormat)
        return r.Fail("/format", "not a Brakka recording"), done();
    // Scratch space for Number, reused by the checks below, so each result has to be copied out
    // before the next call.
    double v = 0;
    const Json* version = need("version");
    if (!version || !r.Number(*version, "/version", 1, 1000, v)) return done();
    // An older or newer number is refused alike; nothing is converted between versions.
    if (int(v) != kVersion)
        return r.Fail("/version", fmt::format("version {} (this build reads {})", v, kVersion)),
               done();
    // All three are looked up before the test, but Reader keeps the first fault, so with several
    // missing the message names the earliest.
    const Json *build = need("build"), *content = need("content"), *seed = need("seed");
    if (!build || !content || !seed) return done();
    if (!r.Text(*build, "/build", 64, rec.build) || !r.Text(*content, "/content", 64, rec.content))
        return done();
    // Read as an integer and not through Number, because a double would round a seed above 2^53
    // and the run would then start from a different one.
    if (!seed->is_number_unsigned()) return r.Fail("/seed", "expected a whole number"), done();
    rec.seed = seed->get<uint64_t>();
    const Json* files = need("files");
    if (!files) return done();
    if (!files->is_object() || files->size() > 100000)
        return r.Fail("/files", "expected an object of at most 100000 files"), done();
    for (auto it = files->begin(); it != files->end(); ++it) {
        std::string hash, bytes;
        if (it.key().empty() || it.key().size() > 4096)
            return r.Fail("/files", "a file name of 1 to 4096 bytes"), done();
        if (!r.Text(*it, "/files/" + it.key(), 16, hash)) return done();
        // Text only sets an upper limit, so the length is tested again: "abcd" is valid hex but
        // too short. The decoded bytes serve only as a check, and the text itself is stored.
        if (hash.size() != 16 || !FromHex(hash, bytes))
            return r.Fail("/files/" + it.key(), "expected 16 hex digits"), done();
        rec.files[it.key()] = hash;
    }
    // From here to the game data each key may be absent, and the recording then keeps its default
    // for it.
    if (j.contains("scene") && !r.Text(j["scene"], "/scene", 64, rec.scene)) return done();
    if (j.contains("level") && !j["level"].is_null()) {
        if (!r.Number(j["level"], "/level", 0, 1000000, v)) return done();
        rec.level = int(v);
    }
    if (j.contains("args")) {
        if (!j["args"].is_array() || j["args"].size() > 64)
            return r.Fail("/args", "expected a list of at most 64 texts"), done();
        for (size_t i = 0; i < j["args"].size(); ++i) {
            std::string a;
            if (!r.Text(j["args"][i], fmt::format("/args/{}", i), 4096, a)) return done();
            rec.args.push_back(a);
        }
    }
    if (j.contains("prefs")) {
        const Json& p = j["prefs"];
        if (!p.is_object() || p.size() > 4096)
            return r.Fail("/prefs", "expected an object of at most 4096 keys"), done();
        for (auto it = p.begin(); it != p.end(); ++it) {
            Pref pref;
            const std::string where = "/prefs/" + it.key();
            if (it.key().size() > 4096)
                return r.Fail("/prefs", "a key longer than 4096 bytes"), done();
            if (it->is_string()) {
                pref.isText = true;
                if (!r.Text(*it, where, 1u << 16, pref.text)) return done();
            } else {
                // The limits are those of a 32-bit int, so the conversion below cannot overflow;
                // the next test refuses 1.5, which the conversion would cut to 1.
                if (!r.Number(*it, where, -2147483648.0, 2147483647.0, v)) return done();
                if (v != std::floor(v)) return r.Fail(where, "expected a whole number"), done();
                pref.number = int(v);
            }
            rec.prefs[it.key()] = pref;
        }
    }
    if (j.contains("gameData") && !j["gameData"].is_null()) {
        std::string hex, bytes;
        // The limit is in hex digits: 2097152 of them stand for at most 1048576 bytes.
        if (!r.Text(j["gameData"], "/gameData", 2u << 20, hex)) return done();
        if (!FromHex(hex, bytes)) return r.Fail("/gameData", "expected hex bytes"), done();
        rec.gameData = bytes;
    }
    const Json *frames = need("frames"), *dt = need("dt");
    if (!frames || !dt || !r.Number(*frames, "/frames", 0, double(kMaxFrames), v)) return done();
    // Known before the lists are read, because frame times, input rows and checks are all measured
    // against it.
    const auto frameCount = static_cast<size_t>(v);
    if (!dt->is_array()) return r.Fail("/dt", "expected a list of [count, seconds]"), done();
    for (size_t i = 0; i < dt->size(); ++i) {
        const Json& e = (*dt)[i];
        const std::string where = fmt::format("/dt/{}", i);
        double n = 0, s = 0;
        if (!e.is_array() || e.size() != 2)
            return r.Fail(where, "expected [count, seconds]"), done();
        if (!r.Number(e[0], where + "/0", 1, double(kMaxFrames), n)) return done();
        // A frame's real time is at most 0.1 s (as a float: the run's own limit, written back).
        if (!e[1].is_number() || !(e[1].get<double>() >= 0) || float(e[1].get<double>()) > 0.1f)
            return r.Fail(where + "/1",
                          "expected a number from 0 to 0.1, got " + e[1].dump().substr(0, 40)),
                   done();
        s = e[1].get<double>();
        // Tested before the insert, so a short file with huge counts cannot make the vector
        // outgrow /frames. With 100 frames declared and 90 read, an entry of 20 stops here.
        if (rec.frameTimes.size() + size_t(n) > frameCount)
            return r.Fail(where, "more frame times than /frames says"), done();
        rec.frameTimes.insert(rec.frameTimes.end(), size_t(n), float(s));
    }
    // The loop above rules out too many times; this catches too few, so every frame has one.
    if (rec.frameTimes.size() != frameCount)
        return r.Fail("/dt", fmt::format("{} frame times for {} frames", rec.frameTimes.size(),
                                         frameCount)),
               done();
    if (j.contains("input")) {
        const Json& in = j["input"];
        if (!in.is_array()) return r.Fail("/input", "expected a list of frames"), done();
        for (size_t i = 0; i < in.size(); ++i) {
            const Json& row = in[i];
            const std::string where = fmt::format("/input/{}", i);
            // The extra 1 is for the frame number at the front of the row.
            if (!row.is_array() || row.empty() || row.size() > kMaxEventsPerFrame + 1)
                return r.Fail(where, "expected [frame, events...]"), done();
            // Frames count from 1. A recording of 0 frames therefore has no valid row, as the
            // range 1 to 0 is empty.
            if (!r.Number(row[0], where + "/0", 1, double(frameCount), v)) return done();
            auto& events = rec.input[int64_t(v)];
            // The lookup above creates an empty list for a new frame, so events already in it mean
            // an earlier row named the same frame. Rows may come in any order.
            if (!events.empty()) return r.Fail(where + "/0", "a frame listed twice"), done();
            for (size_t k = 1; k < row.size(); ++k) {
                InputEvent e;
                if (!ReadEvent(r, row[k], fmt::format("{}/{}", where, k), e)) return done();
                events.push_back(std::move(e));
            }
        }
    }
    if (j.contains("checks")) {
        const Json& cs = j["checks"];
        if (!cs.is_array() || cs.size() > frameCount + 1)
            return r.Fail("/checks", "expected at most one check a frame"), done();
        for (size_t i = 0; i < cs.size(); ++i) {
            const Json& c = cs[i];
            const std::string where = fmt::format("/checks/{}", i);
            StateCheck check;
            std::string hex;
            if (!c.is_array() || c.size() != 3 || !c[2].is_array())
                return r.Fail(where, "expected [frame, hash, changed objects]"), done();
            if (!r.Number(c[0], where + "/0", 1, double(frameCount), v)) return done();
            check.frame = int64_t(v);
            // Strictly increasing: after a check at frame 5, another at 5 is refused as well as
            // one at 4. The empty test guards back() on the first check.
            if (!rec.checks.empty() && check.frame <= rec.checks.back().frame)
                return r.Fail(where + "/0", "checks go forward in time"), done();
            if (!r.Text(c[1], where + "/1", 16, hex)) return done();
            std::string bytes;
            if (hex.size() != 16 || !FromHex(hex, bytes))
                return r.Fail(where + "/1", "expected 16 hex digits"), done();
            // Puts the bytes together with the highest first, matching the order ToJson prints: 01
            // then 02 gives 0x0102.
            for (unsigned char b : bytes) check.hash = (check.hash << 8) | b;
            if (c[2].size() > (1u << 20)) return r.Fail(where + "/2", "too many objects"), done();
            for (size_t k = 0; k < c[2].size(); ++k) {
                const Json& o = c[2][k];
                const std::string at = fmt::format("{}/2/{}", where, k);
                double key = 0, h = 0;
                if (!o.is_array() || o.size() != 2)
                    return r.Fail(at, "expected [object, hash]"), done();
                // 4294967295 is the largest 32-bit unsigned value and a double holds it exactly,
                // so the casts below stay in range.
                if (!r.Number(o[0], at + "/0", 0, 4294967295.0, key) ||
                    !r.Number(o[1], at + "/1", 0, 4294967295.0, h))
                    return done();
                check.changed.emplace_back(uint32_t(key), uint32_t(h));
            }
            rec.checks.push_back(std::move(check));
        }
    }
    return rec;
}
