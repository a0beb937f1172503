// Record and replay: input noted at the one place every source writes to, hashes of the state.
#include "app/replay.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <fmt/format.h>

#include "game/combat/character_health.h"
#include "game/levels/building.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/input/touch_controls.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/preference_store.h"
#include "platform/ui/ui_input.h"

namespace fs = std::filesystem;

namespace {
// 64-bit FNV-1a, fed piece by piece; the order of the calls is part of the result. Recordings
// store these hashes, so a change to the constants or the feeding order makes older recordings
// differ.
struct Fnv {
    uint64_t h = 14695981039346656037ull;
    void Bytes(const void* p, size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            // The xor comes before the multiplication, as FNV-1a has it; swapping the two gives
            // another hash.
            h ^= c[i];
            h *= 1099511628211ull;
        }
    }
    // The length goes in first so that neighbouring texts cannot run together: "ab" then "c"
    // hashes differently from "a" then "bc".
    void Text(std::string_view s) {
        const uint64_t n = s.size();
        Bytes(&n, sizeof n);
        Bytes(s.data(), s.size());
    }
    template <class T>
    void Value(const T& v) {
        // Hashes the value's bytes in memory, so T must be plain data without padding or pointers.
        // Two floats count as equal only when their bits are: 0.0 and -0.0 differ.
        Bytes(&v, sizeof v);
    }
};
// States, times and parameters, through the animator's public face.
void HashAnimator(const Animator& a, Fnv& f) {
    const AnimatorControllerRef& c = a.GetController();
    // An animator without a controller adds nothing to the hash.
    if (!c) return;
    for (const ControllerParameter& p : c->parameters) {
        f.Text(p.name);
        switch (p.type) {
            case ParameterType::Float:
                f.Value(a.GetFloat(p.name));
                break;
            case ParameterType::Int:
                f.Value(a.GetInteger(p.name));
                break;
            case ParameterType::Bool:
                f.Value(a.GetBool(p.name));
                break;
            case ParameterType::Trigger:
                f.Value(a.GetTrigger(p.name));
                break;
        }
    }
    // The next state's name and the normalized time are included so that two runs in the same
    // state, but at another point of it or of a transition, still differ.
    for (int layer = 0; layer < static_cast<int>(c->layers.size()); ++layer) {
        f.Text(a.GetCurrentStateName(layer));
        f.Text(a.GetNextStateName(layer));
        f.Value(a.normalizedTime(layer));
    }
}

// The generator's state, without reaching into it: a copy's next draws.
uint64_t HashRandom(const Random& r) {
    // Drawing from the copy leaves the world's generator where it was; drawing from the original
    // would make taking a snapshot change the run.
    Random copy = r;
    Fnv f;
    for (int i = 0; i < 4; ++i) f.Value(copy.Range(0, 1 << 30));
    return f.h;
}
}  // namespace

namespace {
// Padded to 16 digits. The read listener and ChangedContent both use it, so their results can be
// compared as text.
std::string HexHash(std::string_view bytes) {
    Fnv f;
    f.Bytes(bytes.data(), bytes.size());
    return fmt::format("{:016x}", f.h);
}
// The path inside the content folder, or empty for a file elsewhere.
std::string InContent(const fs::path& root, const std::string& path) {
    // Works on the text of the path alone: with root /c, the path /c/a/../b.json becomes b.json.
    // The root must already be absolute and normal, as the constructor of ContentReads makes it.
    const fs::path rel = fs::absolute(path).lexically_normal().lexically_relative(root);
    const std::string text = rel.generic_string();
    if (text.empty() || text == "." || text.starts_with("..")) return {};
    return text;
}
}  // namespace

// Owned jointly by the ContentReads object and its listener, so the listener's state does not
// depend on the object's lifetime. The mutex guards the file map; the root is set before the
// listener exists and does not change later.
struct ContentReads::Shared {
    fs::path root;
    std::mutex mutex;
    std::map<std::string, std::string> files;
};

ContentReads::ContentReads(const std::string& contentDir) : shared_(std::make_shared<Shared>()) {
    shared_->root = fs::absolute(contentDir).lexically_normal();
    SetFileReadListener([s = shared_](const std::string& path, std::string_view bytes) {
        const std::string rel = InContent(s->root, path);
        if (rel.empty()) return;
        // Hashing a large file takes a while, so it is done before the lock is taken.
        std::string hash = HexHash(bytes);
        std::lock_guard lock(s->mutex);
        // A file read more than once keeps the hash of its latest read.
        s->files[rel] = std::move(hash);
    });
}

ContentReads::~ContentReads() {
    SetFileReadListener(nullptr);
}

std::map<std::string, std::string> ContentReads::Files() const {
    // Returns a copy made under the lock, so the caller can walk it while further reads are noted.
    std::lock_guard lock(shared_->mutex);
    return shared_->files;
}

std::string FilesHash(const std::map<std::string, std::string>& files) {
    Fnv f;
    // The map iterates in path order, so the result does not depend on the order in which the
    // files were read.
    for (const auto& [path, hash] : files) f.Text(path), f.Text(hash);
    return fmt::format("{:016x}", f.h);
}

std::vector<std::string> ChangedContent(const std::string& contentDir,
                                        const std::map<std::string, std::string>& files) {
    std::vector<std::string> changed;
    for (const auto& [path, hash] : files) {
        std::string why;
        // The limit is the largest a content reader takes.
        auto bytes = ReadFileLimited(contentDir + "/" + path, 256u << 20, &why);
        // A file that is gone, cannot be read or exceeds the limit counts as changed. Files that
        // are not in the list are not looked at.
        if (!bytes || HexHash(*bytes) != hash) changed.push_back(path);
    }
    return changed;
}

namespace {
// An object's key is its place in the hierarchy (names from the root down, with a count among
// same-named siblings), not its handle: objects added elsewhere in the content leave the keys
// of the others alone, so a report names what really differs.
class ObjectKeys {
  public:
    // Computes a key once per transform and then answers from keys_. The map holds bare pointers,
    // so an ObjectKeys must not outlive the objects; TakeSnapshot makes a new one for each
    // snapshot.
    uint32_t Of(const SceneObject& o) {
        const Transform* t = &o.transform();
        if (auto it = keys_.find(t); it != keys_.end()) return it->second;
        Fnv f;
        int same = 0;
        if (const Transform* parent = t->parent()) {
            // The parent's key stands for the whole path above, and the recursion ends at a root.
            // Renaming an object therefore changes the keys of everything below it.
            f.Value(Of(parent->gameObject()));
            for (const Transform* c : parent->children()) {
                // Only siblings before this one are counted: the third child named "Car" gets 2.
                if (c == t) break;
                if (c->gameObject().name == o.name) ++same;
            }
        } else {
            // A root has no sibling list here, so its number is the order of asking: the first
            // root "Car" gets 0, the second 1. Callers must ask for the roots in a fixed order.
            same = rootsNamed_[o.name]++;
        }
        f.Text(o.name);
        f.Value(same);
        // Folds the 64 bits to 32 by xoring the upper half into the lower one.
        const auto key = static_cast<uint32_t>(f.h ^ (f.h >> 32));
        keys_.emplace(t, key);
        return key;
    }

  private:
    std::unordered_map<const Transform*, uint32_t> keys_;
    std::unordered_map<std::string, int> rootsNamed_;
};

std::string PathOf(const SceneObject& o) {
    std::string path = o.name;
    for (const Transform* p = o.transform().parent(); p; p = p->parent())
        path = p->gameObject().name + "/" + path;
    return path;
}
}  // namespace

std::string RecordingBuild() {
    // Raise this with every change to what TakeSnapshot hashes or in which order. With version 1.4
    // the name reads "1.4+hash2".
    constexpr int kStateHashScheme = 2;  // 2: health and the buildings' count
    return fmt::format("{}+hash{}", BRAKKA_VERSION, kStateHashScheme);
}

StateSnapshot TakeSnapshot(World& world, bool withPaths) {
    StateSnapshot s;
    ObjectKeys keys;
    // Roots first, in creation order, so same-named roots count the same way every run.
    world.ForEachObject([&](SceneObject& o) {
        // Inactive roots are counted too, so switching one off does not shift the numbers of its
        // namesakes.
        if (!o.transform().parent()) keys.Of(o);
    });
    world.ForEachObject([&](SceneObject& o) {
        // An inactive object takes no part in the frame (a level that is not being played).
        if (!o.activeInHierarchy()) return;
        Fnv f;
        f.Text(o.name);
        // The local pose is used, so when a parent moves only the parent's hash changes, and a
        // report names it instead of all its children.
        const vec3 p = o.transform().localPosition();
        const quat q = o.transform().localRotation();
        f.Value(p);
        f.Value(q);
        if (const Animator* a = o.GetComponent<Animator>()) HashAnimator(*a, f);
        // Health, which shows in no transform until it runs out.
        if (const CharacterHealth* h = o.GetComponent<CharacterHealth>())
            f.Value(h->currentHealth), f.Value(h->IsDead);
        if (const building* b = o.GetComponent<building>())
            f.Value(b->Health), f.Value(b->BuildingDestroyed);
        const uint32_t key = keys.Of(o);
        // Two objects on one key (same place, or a clash of keys) add up, in any order.
        s.objects[key] += static_cast<uint32_t>(f.h ^ (f.h >> 32));
        // On a clash of keys the first object's path stays.
        if (withPaths) s.paths.emplace(key, PathOf(o));
    });
    // An unordered map has no dependable order, so the pairs are sorted before they go into the
    // overall hash.
    std::vector<std::pair<uint32_t, uint32_t>> sorted(s.objects.begin(), s.objects.end());
    std::sort(sorted.begin(), sorted.end());
    Fnv all;
    for (auto [key, h] : sorted) all.Value(key), all.Value(h);
    if (PreferenceStore* prefs = PreferenceStore::Current()) {
        std::vector<std::pair<std::string, std::string>> values;
        prefs->ForEachValue([&](const std::string& k, bool isText, int n, const std::string& t) {
            // The prefix keeps the kinds apart: the text "5" becomes "s5" and the number 5 becomes
            // "i5".
            values.emplace_back(k, isText ? "s" + t : "i" + std::to_string(n));
        });
        std::sort(values.begin(), values.end());  // the store keeps no order of its own
        for (auto& [k, v] : values) all.Text(k), all.Text(v);
    }
    // This, the preference values and the building count enter only the overall hash, so a
    // difference in them leaves every object's own hash equal.
    all.Value(HashRandom(world.random()));
    all.Value(building::BuildingsHealth);  // the level's count of buildings still standing
    s.hash = all.h;
    return s;
}

// ---------------------------------------------------------------------------------------------

InputRecorder::InputRecorder(World& world, InputRecording header, std::string path,
                             const ContentReads* reads)
    : world_(world), rec_(std::move(header)), path_(std::move(path)), reads_(reads) {
    InputTap::active = this;
}

InputRecorder::~InputRecorder() {
    // Another recorder may have become the active one since; its registration must stay.
    if (InputTap::active == this) InputTap::active = nullptr;
}

void InputRecorder::Note(const InputEvent& e) {
    if (InputTap::muted) return;
    // Events beyond the limit for one frame are dropped.
    if (pending_.size() < InputRecording::kMaxEventsPerFrame) pending_.push_back(e);
}

void InputRecorder::ApplicationPause(bool paused) {
    Note(InputEvent{paused ? InputEvent::Kind::Pause : InputEvent::Kind::Resume, {}, 0, vec2(0)});
}

void InputRecorder::SampleInput() {
    // The clock counts a frame as it begins: this is the frame being played (the first is 1).
    const int64_t frame = world_.clock().frameCount;
    // The UI lays out (and the pointer hits) by the screen's size: a window can be resized.
    const Application& app = world_.application();
    const vec2 size(static_cast<float>(app.screenWidth), static_cast<float>(app.screenHeight));
    // screen_ starts at zero, so the first frame notes the starting size and later frames note
    // only changes.
    if (size != screen_) {
        screen_ = size;
        Note(InputEvent{InputEvent::Kind::Resize, {}, 0, size});
    }
    // One time is stored per frame, with or without input: frame 1 is at index 0, which is what
    // InputReplayer::FrameTime relies on.
    rec_.frameTimes.push_back(world_.clock().unscaledDeltaTime);
    // Frames without events get no entry. The clear that follows is needed because a moved-from
    // vector is not guaranteed to be empty.
    if (!pending_.empty()) rec_.input[frame] = std::move(pending_);
    pending_.clear();
}

void InputRecorder::EndOfFrame() {
    const int64_t frame = world_.clock().frameCount;
    // Checks fall on frames 60, 120, 180 and so on.
    if (frame % kFramesPerCheck != 0) return;
    StateSnapshot s = TakeSnapshot(world_);
    StateCheck c;
    c.frame = frame;
    c.hash = s.hash;
    // Only differences from the previous check are stored: if 3 of 500 objects moved, the check
    // holds 3 pairs. The replayer adds them up again.
    for (auto& [key, h] : s.objects) {
        auto it = last_.find(key);
        if (it == last_.end() || it->second != h) c.changed.emplace_back(key, h);
    }
    // Objects gone since the last check are marked with hash 0.
    for (auto& [key, h] : last_)
        if (!s.objects.contains(key)) c.changed.emplace_back(key, 0);
    std::sort(c.changed.begin(), c.changed.end());
    // Must come after both loops, which compare against the old map and read the new one.
    last_ = std::move(s.objects);
    rec_.checks.push_back(std::move(c));
}

bool InputRecorder::Write(std::string& error) {
    // Set before the attempt, so Shutdown does not write again, even after a failure.
    written_ = true;
    if (reads_) rec_.files = reads_->Files();
    // Computed from the file list, which must be filled in first.
    rec_.content = FilesHash(rec_.files);
    return WriteFileAtomically(path_, rec_.ToJson(), &error);
}

void InputRecorder::Shutdown() {
    if (written_) return;
    std::string error;
    if (Write(error))
        Log::Info("Recording written to {} ({} frames, {} checks)", path_, rec_.frameTimes.size(),
                  rec_.checks.size());
    else
        Log::Error("{}: the recording was not written: {}", path_, error);
}

// ---------------------------------------------------------------------------------------------

InputReplayer::InputReplayer(World& world, InputRecording rec)
    : world_(world), rec_(std::move(rec)) {}

float InputReplayer::FrameTime() const {
    const auto frame = static_cast<size_t>(world_.clock().frameCount);
    // Asked before the frame begins, while the clock still shows the previous count: at count 0 it
    // returns index 0, the time of frame 1. Past the end of the recording it falls back to 1/60 s.
    return frame < rec_.frameTimes.size() ? rec_.frameTimes[frame] : 1.0f / 60.0f;
}

void InputReplayer::SampleInput() {
    const int64_t frame = world_.clock().frameCount;
    auto it = rec_.input.find(frame);
    if (it == rec_.input.end()) {
        ApplyScreenSize();
        return;
    }
    TouchControls* touch = TouchControls::Current();
    UiInput* ui = UiInput::Current();
    // Events are applied in the order they were noted, so a press and release within one frame
    // stay in sequence.
    for (const InputEvent& e : it->second) {
        using K = InputEvent::Kind;
        switch (e.kind) {
            case K::Axis:
                if (touch) touch->SetAxis(e.name, e.value);
                break;
            case K::AxisDelta:
                if (touch) touch->AddAxisDelta(e.name, e.value);
                break;
            case K::Press:
                if (touch) touch->PressButton(e.name);
                break;
            case K::Release:
                if (touch) touch->ReleaseButton(e.name);
                break;
            case K::PointerDown:
                if (ui) ui->PointerDown(e.point);
                break;
            case K::PointerMove:
                if (ui) ui->PointerMove(e.point);
                break;
            case K::PointerUp:
                if (ui) ui->PointerUp(e.point);
                break;
            case K::Pause:
                world_.ApplicationPause(true);
                break;
            case K::Resume:
                world_.ApplicationPause(false);
                break;
            case K::Resize:
                // Only remembered here; ApplyScreenSize puts it into effect after the loop.
                screen_ = e.point;
                break;
        }
    }
    ApplyScreenSize();
}

void InputReplayer::ApplyScreenSize() {
    // Set every frame: a window puts its own size back before each frame.
    if (screen_.x <= 0) return;
    Application& app = world_.application();
    app.screenWidth = static_cast<int>(screen_.x);
    app.screenHeight = static_cast<int>(screen_.y);
}

void InputReplayer::EndOfFrame() {
    // After the first difference nothing more is compared, since later ones would mostly follow
    // from it.
    if (diverged_ || nextCheck_ >= rec_.checks.size()) return;
    const StateCheck& c = rec_.checks[nextCheck_];
    const int64_t frame = world_.clock().frameCount;
    if (frame != c.frame) return;
    ++nextCheck_;
    // The changes are applied at every check, also when the hashes then match, because each check
    // builds on the one before. Hash 0 marks an object that is gone.
    for (auto [key, h] : c.changed) {
        if (h == 0)
            expected_.erase(key);
        else
            expected_[key] = h;
    }
    StateSnapshot s = TakeSnapshot(world_, true);
    // The overall hash alone decides; the object hashes serve only to name what differs.
    if (s.hash == c.hash) {
        ++passed_;
        lastEqual_ = frame;
        return;
    }
    diverged_ = true;
    // Name what differs: objects whose own hash is not the recorded one, or that exist on one
    // side only.
    std::vector<std::string> names;
    auto nameOf = [&](uint32_t key) { return "'" + s.paths[key] + "'"; };
    for (auto& [key, h] : s.objects) {
        auto it = expected_.find(key);
        if (it == expected_.end())
            names.push_back(nameOf(key) + " (not in the recording)");
        else if (it->second != h)
            names.push_back(nameOf(key));
    }
    for (auto& [key, h] : expected_)
        if (!s.objects.contains(key))
            names.push_back(fmt::format("object #{:08x} (not in this run)", key));
    // The names come from unordered maps; sorting gives the same report each time.
    std::sort(names.begin(), names.end());
    // With 15 names, 12 are listed, followed by "and 3 more".
    const size_t shown = std::min<size_t>(names.size(), 12);
    std::string list;
    for (size_t i = 0; i < shown; ++i) list += (i ? ", " : "") + names[i];
    if (names.size() > shown) list += fmt::format(" and {} more", names.size() - shown);
    Log::Error(
        "Replay: the state differs at frame {} ({:.2f} s; the check at frame {} was equal): {} "
        "object(s) differ: {}{}",
        frame, world_.clock().unscaledTime, lastEqual_, names.size(), list.empty() ? "none" : list,
        names.empty() ? " (the preference store or the random generator differs)" : "");
    world_.application().Quit();
}
