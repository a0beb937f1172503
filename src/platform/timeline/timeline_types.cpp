// Scene-data names of the timeline: the director and its bindings, the signal receiver, the track
// types. A binding is checked against its timeline when the scene loads: a stream the timeline
// lacks, or a target the track cannot drive, is a located error.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/reflect/registry.h"
#include "platform/timeline/timeline.h"
#include "platform/timeline/timeline_tracks.h"

// Teaches the scene loader to read a director, its timeline and its bindings. Reading has two
// stages: ReadBindings fills the list with stream names at once, while targets are queued with
// ResolveLater, since the timeline and the objects they point to may be read after the list.
// BindEntry then matches a stream to a track or a clip reference, and CheckReferences, queued
// last, looks for clip references without an entry. Both return a text saying why they failed,
// empty for success.
template <>
struct Codec<TimelineAssetRef, void> {
    // Null clears the reference. A value that isn't a string, or a timeline that fails to load, is
    // reported and leaves `v` as it was.
    static void Read(TimelineAssetRef& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) return v.reset();
        if (!j.is_string())
            return ctx.Error("expected a timeline like \"timelines/intro.timeline.json\", got " +
                             j.dump());
        std::string error;
        if (TimelineAssetRef t = TimelineAssets::Load(j.get<std::string>(), error))
            v = std::move(t);
        else
            ctx.Error(error);
    }
    // Remapping leaves the timeline itself alone; the targets bound to it are rewritten by the
    // remap of the `bindings` field.
    static void Remap(TimelineAssetRef&, const RefRemap&) {}
};

namespace {

std::vector<std::string> ExposedNamesOf(const TimelineAsset& a) {
    std::vector<std::string> names;
    for (auto& t : a.tracks) t->ExposedNames(names);
    return names;
}

// Binds entry `i` of the director's list to `t` once every field of the scene is read (the
// timeline asset among them): "" or why not.
std::string BindEntry(PlayableDirector& d, size_t i, const RefTarget& t) {
    const TimelineAsset* a = d.playableAsset.get();
    if (!a) return "the director has no timeline (\"playableAsset\") to bind streams of";
    TimelineBinding& b = d.bindings[i];
    // Tracks are looked up first, so a stream name shared by a track and a clip reference binds
    // the track.
    if (const TrackAsset* track = a->FindTrack(b.stream)) {
        Ref<Object> out;
        std::string why = track->Bind(t, out);
        if (!why.empty())
            return "track '" + b.stream + "' (" + track->type + ") drives " +
                   (track->BindingKind().empty() ? "nothing" : "a " + track->BindingKind()) + ": " +
                   why;
        b.target = out;
        return "";
    }
    const std::vector<std::string> names = ExposedNamesOf(*a);
    if (std::find(names.begin(), names.end(), b.stream) != names.end()) {
        // A clip reference has no type check as a track has: it takes the component if the target
        // names one, otherwise the object.
        b.target = t.component ? Ref<Object>(t.component) : Ref<Object>(t.object);
        return "";
    }
    return "content/" + a->path + " has no track or clip reference named '" + b.stream + "'";
}

// After the entries: every clip reference of the timeline has a target here.
std::string CheckReferences(const PlayableDirector& d) {
    const TimelineAsset* a = d.playableAsset.get();
    // No error here, because this check is queued only after at least one BindEntry, which reports
    // the absent timeline itself.
    if (!a) return "";
    for (const std::string& name : ExposedNamesOf(*a)) {
        bool bound = false;
        // Only the stream name counts, so an entry whose target is null, to be bound at run time,
        // satisfies the check too.
        for (const TimelineBinding& b : d.bindings) bound = bound || b.stream == name;
        if (!bound)
            return "content/" + a->path + " needs the clip reference '" + name + "' bound here";
    }
    return "";
}

void ReadBindings(PlayableDirector& d, const Json& j, LoadContext& ctx) {
    if (!j.is_array())
        return ctx.Error("expected a list of {\"stream\": ..., \"target\": \"#id\"}, got " +
                         j.dump());
    // One blank entry per JSON element keeps list and JSON indices equal: if element 1 of 3 is
    // malformed, it stays blank and element 2 still lands in bindings[2].
    d.bindings.assign(j.size(), {});
    std::string firstTarget;
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope s(ctx, i);
        const Json& e = j[i];
        if (!e.is_object()) {
            ctx.Error("expected {\"stream\": ..., \"target\": \"#id\"}, got " + e.dump());
            continue;
        }
        // An unknown key is reported, but the rest of the entry is still read.
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "stream" && it.key() != "target") {
                LoadContext::Scope k(ctx, it.key());
                ctx.Error("a binding has no key '" + it.key() + "'");
            }
        auto stream = e.find("stream");
        if (stream == e.end() || !stream->is_string() || stream->get<std::string>().empty()) {
            ctx.Error("a binding names the track's output \"stream\"");
            continue;
        }
        d.bindings[i].stream = stream->get<std::string>();
        // Compares with earlier entries only, so a pair is reported once, at the later entry. The
        // duplicate is kept and its target is still queued.
        for (size_t k = 0; k < i; ++k)
            if (d.bindings[k].stream == d.bindings[i].stream) {
                LoadContext::Scope ks(ctx, "stream");
                ctx.Error("'" + d.bindings[i].stream + "' is bound twice");
            }
        auto target = e.find("target");
        if (target == e.end() || target->is_null()) continue;  // bound at run time
        LoadContext::Scope ts(ctx, "target");
        if (!target->is_string()) {
            ctx.Error("expected a reference like \"#id\", got " + target->dump());
            continue;
        }
        if (firstTarget.empty()) firstTarget = target->get<std::string>();
        // The callback keeps the director's address and an index, so the director must not move,
        // nor the list shrink or be reordered, before the queue runs.
        PlayableDirector* self = &d;
        ctx.ResolveLater(target->get<std::string>(),
                         [self, i](const RefTarget& t) { return BindEntry(*self, i, t); });
    }
    // Runs after the entries (same round, later in line): the references are all bound then.
    if (!firstTarget.empty()) {
        // ResolveLater needs a reference to wait on, so the check borrows the first target and
        // ignores what it resolves to. A list without targets queues no check.
        PlayableDirector* self = &d;
        ctx.ResolveLater(firstTarget, [self](const RefTarget&) { return CheckReferences(*self); });
    }
}

}  // namespace

void RegisterTimelineTypes(Registry& r) {
    // Each scene-data name is paired with a number here, so a change to the enum's values has to
    // be matched in these lists.
    r.Enum<DirectorWrapMode>("DirectorWrapMode", {{"Hold", 0}, {"Loop", 1}, {"None", 2}});
    r.Enum<DirectorUpdateMode>("DirectorUpdateMode",
                               {{"GameTime", 0}, {"UnscaledGameTime", 1}, {"Manual", 2}});
    auto b = r.Component<PlayableDirector>("PlayableDirector");
    b.Field("playableAsset", &PlayableDirector::playableAsset)
        .Field("playOnAwake", &PlayableDirector::playOnAwake)
        .Field("extrapolationMode", &PlayableDirector::extrapolationMode)
        .Field("timeUpdateMode", &PlayableDirector::timeUpdateMode)
        .Field("played", &PlayableDirector::played)
        .Field("stopped", &PlayableDirector::stopped)
        .Operation("Play", &PlayableDirector::Play)
        .Operation("Pause", &PlayableDirector::Pause)
        .Operation("Resume", &PlayableDirector::Resume)
        .Operation("Stop", &PlayableDirector::Stop)
        .Operation("Evaluate", &PlayableDirector::Evaluate)
        .Operation("SetTime", &PlayableDirector::SetTimeSeconds);
    FieldInfo initial;
    initial.name = "initialTime";
    initial.read = [](void* self, const Json& j, LoadContext& ctx) {
        float v = 0;
        Codec<float>::Read(v, j, ctx);
        // Both ends are accepted: 3600 is stored, while 3600.5 is an error and leaves initialTime
        // unchanged.
        if (v < 0 || v > 3600) return ctx.Error("expected seconds from 0 to 3600, got " + j.dump());
        reflect_detail::FieldSelf<PlayableDirector>(self)->initialTime = v;
    };
    b.info().fields.push_back(std::move(initial));
    FieldInfo bindings;
    bindings.name = "bindings";
    bindings.read = [](void* self, const Json& j, LoadContext& ctx) {
        ReadBindings(*reflect_detail::FieldSelf<PlayableDirector>(self), j, ctx);
    };
    bindings.remap = [](void* self, const RefRemap& remap) {
        // Rewrites the target of each binding; streams are plain names and need no remapping.
        for (TimelineBinding& t : reflect_detail::FieldSelf<PlayableDirector>(self)->bindings)
            Codec<Ref<Object>>::Remap(t.target, remap);
    };
    b.info().fields.push_back(std::move(bindings));

    RegisterBuiltinTracks(r);
    RegisterSampleTracks(r);
}
