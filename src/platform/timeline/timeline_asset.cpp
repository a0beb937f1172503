// Timeline assets: reading tracks and clips, working out the blends of overlapping clips, clip
// weights, and the cache of assets by content path.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/reflect/load_context.h"
#include "platform/scene/asset_database.h"
#include "platform/timeline/timeline.h"

namespace {

// A cutscene is minutes at most; anything longer is a slip in the data.
constexpr double kMaxSeconds = 3600;
// Both limits are also spelled out in the error texts, as is the 3600 above, so change them
// together.
constexpr size_t kMaxTracks = 256;
constexpr size_t kMaxClips = 1024;

// Process-wide state behind the TimelineAssets functions. Clear() empties only `assets`; the root
// and the registered factories stay.
struct Caches {
    std::string root;
    std::unordered_map<std::string, TimelineAssetRef> assets;
    std::unordered_map<std::string, TimelineAssets::TrackFactory> factories;
};
Caches& caches() {
    // Built on the first call, so a track type can be registered during static initialisation of
    // another source file.
    static Caches c;
    return c;
}

// Leaves `out` alone when the key is absent or the value is bad, so the caller's default survives.
// An absent key counts as success; a required one has to be checked by the caller.
bool ReadSeconds(const nlohmann::json& j, const char* key, double& out, bool positive,
                 LoadContext& ctx) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    LoadContext::Scope s(ctx, key);
    if (!it->is_number()) {
        ctx.Error("expected a number of seconds, got " + it->dump());
        return false;
    }
    const double v = it->get<double>();
    // Zero passes unless `positive` is set: an easeIn of 0 is fine, a duration of 0 is not.
    if (!std::isfinite(v) || v < 0 || (positive && v == 0) || v > kMaxSeconds) {
        ctx.Error(std::string("expected ") + (positive ? "a positive" : "a non-negative") +
                  " number of seconds up to 3600, got " + it->dump());
        return false;
    }
    out = v;
    return true;
}

// Works in two passes: first each clip's own keys, then the overlaps, which need both neighbours'
// times. Faults are collected and reading goes on, so one load finds as many as it can.
void ReadClips(TrackAsset& track, const nlohmann::json& list, LoadContext& ctx) {
    LoadContext::Scope s(ctx, "clips");
    if (!list.is_array()) return ctx.Error("expected a list of clips, got " + list.dump());
    if (list.size() > kMaxClips) return ctx.Error("more than 1024 clips on one track");
    // Sized up front so that a skipped entry still holds its place and later indices match the
    // JSON list.
    track.clips.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        LoadContext::Scope c(ctx, i);
        const nlohmann::json& j = list[i];
        if (!j.is_object()) {
            ctx.Error("expected a clip {\"start\": ..., \"duration\": ...}, got " + j.dump());
            continue;
        }
        TimelineClip& clip = track.clips[i];
        // Checked here because ReadSeconds accepts a missing key.
        if (!j.contains("duration")) ctx.Error("a clip needs its \"duration\"");
        ReadSeconds(j, "start", clip.start, false, ctx);
        ReadSeconds(j, "duration", clip.duration, true, ctx);
        ReadSeconds(j, "easeIn", clip.easeIn, false, ctx);
        ReadSeconds(j, "easeOut", clip.easeOut, false, ctx);
        ReadSeconds(j, "clipIn", clip.clipIn, false, ctx);
        // The margin absorbs rounding: 0.1 + 0.2 is slightly more than 0.3 in doubles and would
        // otherwise be refused for a 0.3 second clip. A missing or bad duration is still 0 and has
        // been reported already.
        if (clip.duration > 0 && clip.easeIn + clip.easeOut > clip.duration + 1e-9)
            ctx.Error("easeIn and easeOut together are longer than the clip");
        // The track type sees only what is left after the shared keys, so it can report anything
        // it does not know.
        nlohmann::json rest = j;
        for (const char* k : {"start", "duration", "easeIn", "easeOut", "clipIn"}) rest.erase(k);
        track.ReadClip(i, rest, ctx);
    }
    // Neighbours that overlap cross-fade over the overlap; a clip may overlap only the one
    // before it, and never lie inside it.
    for (size_t i = 1; i < track.clips.size(); ++i) {
        TimelineClip& prev = track.clips[i - 1];
        TimelineClip& cur = track.clips[i];
        LoadContext::Scope c(ctx, i);
        if (cur.start < prev.start) {
            ctx.Error("clips are listed in the order they start");
            continue;
        }
        // Clips that merely touch do not cross-fade, since a clip's end is exclusive.
        if (cur.start >= prev.end()) continue;
        if (cur.end() <= prev.end()) {
            ctx.Error("the clip lies inside the clip before it");
            continue;
        }
        // Clips 0-4, 3-6 and 3.5-8 fail here: the third starts before the first has ended. This
        // also keeps a clip's blendIn and blendOut from overlapping each other.
        if (i >= 2 && cur.start < track.clips[i - 2].end()) {
            ctx.Error("three clips overlap here; a clip cross-fades with one neighbour at a time");
            continue;
        }
        // Clips 0-3 and 2-5 overlap by 1 second. At 2.25 the earlier weighs (3 - 2.25) / 1 = 0.75
        // and the later 0.25, so the pair sums to 1 throughout the fade.
        const double overlap = prev.end() - cur.start;
        prev.blendOut = overlap;
        cur.blendIn = overlap;
    }
}

// Returns null only when no track object can be made: not an object, no usable type, or an unknown
// one. Other faults are reported and the track is returned, so the rest of it still gets checked.
std::unique_ptr<TrackAsset> ReadTrack(const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected a track {\"type\": ..., \"name\": ...}, got " + j.dump());
        return nullptr;
    }
    auto type = j.find("type");
    if (type == j.end() || !type->is_string()) {
        ctx.Error("a track names its \"type\"");
        return nullptr;
    }
    const std::string typeName = type->get<std::string>();
    auto f = caches().factories.find(typeName);
    if (f == caches().factories.end()) {
        LoadContext::Scope s(ctx, "type");
        ctx.Error("no track type '" + typeName + "'");
        return nullptr;
    }
    std::unique_ptr<TrackAsset> track = f->second();
    // Set before any clip is read, because the default ReadClip and ReadTrack put it in their
    // messages.
    track->type = typeName;
    if (auto n = j.find("name"); n != j.end()) {
        LoadContext::Scope s(ctx, "name");
        if (n->is_string() && !n->get<std::string>().empty())
            track->name = n->get<std::string>();
        else
            ctx.Error("expected the track's output stream name, got " + n->dump());
    } else {
        ctx.Error("a track needs a \"name\": directors bind its output by it");
    }
    if (auto m = j.find("muted"); m != j.end()) {
        LoadContext::Scope s(ctx, "muted");
        if (m->is_boolean())
            track->muted = m->get<bool>();
        else
            ctx.Error("expected true or false, got " + m->dump());
    }
    // Clips are optional here. They are read before the track's own keys, so a ReadTrack override
    // finds them filled in.
    if (auto c = j.find("clips"); c != j.end()) ReadClips(*track, *c, ctx);
    nlohmann::json rest = j;
    for (const char* k : {"type", "name", "muted", "clips"}) rest.erase(k);
    track->ReadTrack(rest, ctx);
    return track;
}

void ReadTimeline(TimelineAsset& asset, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object())
        return ctx.Error("a timeline is an object {\"tracks\": [...]}, got " + j.dump());
    // Unknown keys are errors, which catches misspellings; "type" is accepted but not read.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "tracks" && it.key() != "duration" && it.key() != "type") {
            LoadContext::Scope s(ctx, it.key());
            ctx.Error("a timeline has no key '" + it.key() + "'");
        }
    // Stays -1 when the duration is absent or invalid, and the end of the tracks is used instead.
    double given = -1;
    if (j.contains("duration")) ReadSeconds(j, "duration", given, true, ctx);
    auto tracks = j.find("tracks");
    if (tracks == j.end()) return ctx.Error("a timeline needs its \"tracks\"");
    LoadContext::Scope s(ctx, "tracks");
    if (!tracks->is_array()) return ctx.Error("expected a list of tracks, got " + tracks->dump());
    if (tracks->size() > kMaxTracks) return ctx.Error("more than 256 tracks");
    double end = 0;
    for (size_t i = 0; i < tracks->size(); ++i) {
        LoadContext::Scope t(ctx, i);
        std::unique_ptr<TrackAsset> track = ReadTrack((*tracks)[i], ctx);
        if (!track) continue;
        // Looked up before the track is added, so it cannot find itself. Unnamed tracks are left
        // out, having been reported already.
        if (!track->name.empty() && asset.FindTrack(track->name)) {
            LoadContext::Scope n(ctx, "name");
            ctx.Error("another track is already named '" + track->name +
                      "': streams are bound by name");
        }
        end = std::max(end, track->EndTime());
        asset.tracks.push_back(std::move(track));
    }
    // A given duration wins even when it is shorter: 6 with clips running to 8 makes a timeline of
    // 6 seconds.
    asset.duration = given > 0 ? given : end;
    // Stays quiet after other errors, since a track that failed to read would make the timeline
    // look empty.
    if (asset.duration <= 0 && !ctx.failed())
        ctx.Error("the timeline is empty: give it clips or a \"duration\"");
}

// Turns the collected faults into one result: any fault gives null and the first message, plus a
// count of the others; three faults end in "(and 2 more)".
TimelineAssetRef Finish(std::shared_ptr<TimelineAsset> asset, const nlohmann::json& json,
                        LoadContext& ctx, std::string& error) {
    ReadTimeline(*asset, json, ctx);
    if (ctx.failed()) {
        error = ctx.errors.front();
        if (ctx.errors.size() > 1)
            error += " (and " + std::to_string(ctx.errors.size() - 1) + " more)";
        return nullptr;
    }
    return asset;
}

}  // namespace

float TimelineClip::WeightAt(double t, bool inclusiveEnd) const {
    const double e = end();
    if (t < start || t > e || (t == e && !inclusiveEnd)) return 0;
    // An overlap replaces the ease on its side instead of adding to it.
    const double in = blendIn > 0 ? blendIn : easeIn;
    const double out = blendOut > 0 ? blendOut : easeOut;
    double w = 1;
    if (in > 0 && t - start < in) w = (t - start) / in;
    // The smaller fade wins where both apply. A clip from 1 to 5 with easeIn 0.5 weighs 0.5 at
    // 1.25, and with easeOut 1 it weighs 0.25 at 4.75.
    if (out > 0 && e - t < out) w = std::min(w, (e - t) / out);
    return static_cast<float>(std::clamp(w, 0.0, 1.0));
}

void TrackAsset::ReadClip(size_t, const nlohmann::json& data, LoadContext& ctx) {
    for (auto it = data.begin(); it != data.end(); ++it) {
        LoadContext::Scope s(ctx, it.key());
        ctx.Error("a clip of " + type + " has no key '" + it.key() + "'");
    }
}

void TrackAsset::ReadTrack(const nlohmann::json& data, LoadContext& ctx) {
    for (auto it = data.begin(); it != data.end(); ++it) {
        LoadContext::Scope s(ctx, it.key());
        ctx.Error("a " + type + " has no key '" + it.key() + "'");
    }
}

std::string TrackAsset::Bind(const RefTarget&, Ref<Object>&) const {
    return "a " + type + " binds nothing";
}

double TrackAsset::EndTime() const {
    double end = 0;
    // Takes the maximum instead of trusting the last entry, because this also runs on lists whose
    // order was just reported as wrong.
    for (const TimelineClip& c : clips) end = std::max(end, c.end());
    return end;
}

// Returns the first match; the asset keeps ownership, so the pointer is good only while the asset
// lives.
const TrackAsset* TimelineAsset::FindTrack(std::string_view stream) const {
    for (auto& t : tracks)
        if (t->name == stream) return t.get();
    return nullptr;
}

namespace TimelineAssets {

void RegisterTrack(std::string type, TrackFactory factory) {
    caches().factories[std::move(type)] = std::move(factory);
}

TimelineAssetRef Load(std::string_view path, std::string& error) {
    Caches& c = caches();
    const std::string key(path);
    // The key is the path as spelled by the caller, so two spellings of one file load twice.
    if (auto it = c.assets.find(key); it != c.assets.end()) return it->second;
    AssetDatabase db(ContentRoot());
    auto json = db.ReadAsset(path, error);
    if (!json) return nullptr;
    PlainLoadContext ctx;
    ctx.file = db.Label(path);
    auto asset = std::make_shared<TimelineAsset>();
    asset->path = key;
    TimelineAssetRef done = Finish(asset, *json, ctx, error);
    // Failures are not cached, so the next Load reads the file again.
    if (done) c.assets[key] = done;
    return done;
}

TimelineAssetRef Parse(std::string_view text, const std::string& label, std::string& error) {
    std::vector<std::string> errors;
    auto json = AssetDatabase::ParseJson(text, label, errors);
    if (!json) {
        error = errors.empty() ? label + ": not JSON" : errors.front();
        return nullptr;
    }
    PlainLoadContext ctx;
    ctx.file = label;
    return Finish(std::make_shared<TimelineAsset>(), *json, ctx, error);
}

void SetContentRoot(std::string root) {
    // Cached assets are keyed by path alone and would otherwise be returned for the new root.
    // Timelines still held elsewhere live on through their shared pointers.
    Clear();
    caches().root = std::move(root);
}

const std::string& ContentRoot() {
    Caches& c = caches();
    // The default is looked up on first use and then kept.
    if (c.root.empty()) c.root = AssetDatabase::DefaultContentRoot();
    return c.root;
}

void Clear() {
    caches().assets.clear();
}

}  // namespace TimelineAssets
