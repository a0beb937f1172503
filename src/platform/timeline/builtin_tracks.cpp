// The tracks every timeline can use: animation (clips posed on an animator), activation (a scene
// object active during its clips), audio (clips played on a source), signal (markers calling a
// receiver's scene events) and camera rig (the brain shows the clip's rig).
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_codec.h"
#include "platform/audio/audio_source.h"
#include "platform/camera/camera_brain.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/registry.h"
#include "platform/timeline/timeline.h"
#include "platform/timeline/timeline_tracks.h"

// Turns timeline data into effects on scene objects. A track holds what was read from JSON and
// makes a mixer; the director calls the mixer's OnGraphStart when it builds the graph,
// ProcessFrame on each evaluation and OnGraphStop when it takes the graph down. Clip inputs are
// matched to the track's data by index, so the two must keep the same order. Mixers keep the state
// of one playback and read the track by reference, which holds because the director keeps the
// asset while its graph lives. RegisterBuiltinTracks makes the types known to the registry and the
// timeline loader.
template <>
struct Codec<AnimationClipRef, void> {
    // Null empties the reference. A value that is not a string, or a clip that fails to load, is
    // reported through ctx and leaves v as it was.
    static void Read(AnimationClipRef& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) return v.reset();
        if (!j.is_string())
            return ctx.Error("expected an animation clip like \"animation/idle.clip.json\", got " +
                             j.dump());
        std::string error;
        if (AnimationClipRef c = AnimationAssets::LoadClip(j.get<std::string>(), error))
            v = std::move(c);
        else
            ctx.Error(error);
    }
    // A clip is an asset loaded by path, not a reference to a scene object, so there is nothing to
    // remap.
    static void Remap(AnimationClipRef&, const RefRemap&) {}
};

namespace {

// ---------------------------------------------------------------------------------------------
// Animation

struct AnimationPlayableAsset {
    AnimationClipRef clip;
};

class AnimationTrack : public TypedTrack<Animator, AnimationPlayableAsset> {
  public:
    std::unique_ptr<TrackMixer> CreateMixer(PlayableDirector&) const override;
};

// Packs the weighted clips into the animator's override slots, in clip order. It keeps no state
// between frames, so every frame has to settle every slot.
class AnimationMixer : public TrackMixer {
  public:
    explicit AnimationMixer(const AnimationTrack& t) : track_(t) {}
    void ProcessFrame(const TimelineFrame&, Object* binding,
                      std::span<const MixerInput> inputs) override {
        // The binding is looked up again on each call because the director may rebind the stream
        // while the graph runs. An empty binding or another kind of object makes the cast null,
        // and the frame is skipped.
        auto* a = dynamic_cast<Animator*>(binding);
        if (!a) return;
        int slot = 0;
        // Slots are counted apart from clips: if only clips 3 and 4 have weight, they take slots 0
        // and 1. Once the slots are full, later clips are left out for this frame.
        for (size_t i = 0; i < inputs.size() && slot < Animator::kOverrideSlots; ++i) {
            if (inputs[i].weight <= 0 || !track_.data[i].clip) continue;
            a->SetClipOverride(slot++, track_.data[i].clip, static_cast<float>(inputs[i].localTime),
                               inputs[i].weight);
        }
        // No clip has weight, as in a gap between clips, so the override is cleared as a whole
        // rather than left with empty slots.
        if (slot == 0) {
            a->ClearClipOverride();
            return;
        }
        // Empties the slots this frame did not fill. Without it, a clip that has just faded out
        // would stay in its slot from the frame before.
        for (; slot < Animator::kOverrideSlots; ++slot) a->SetClipOverride(slot, nullptr, 0, 0);
    }
    void OnGraphStop(Object* binding) override {
        if (auto* a = dynamic_cast<Animator*>(binding)) a->ClearClipOverride();
    }

  private:
    const AnimationTrack& track_;
};

std::unique_ptr<TrackMixer> AnimationTrack::CreateMixer(PlayableDirector&) const {
    return std::make_unique<AnimationMixer>(*this);
}

// ---------------------------------------------------------------------------------------------
// Activation

struct ActivationPlayableAsset {};

// What becomes of the bound object when the graph stops. The order of the values matters:
// RegisterBuiltinTracks maps the names to the numbers 0 to 3.
enum class PostPlaybackState { Active, Inactive, Revert, LeaveAsIs };

class ActivationTrack : public TypedTrack<SceneObject, ActivationPlayableAsset> {
  public:
    PostPlaybackState postPlaybackState = PostPlaybackState::LeaveAsIs;

    // Reads this track's own key, then hands the base reader a copy without it, so the base sees
    // just the keys still to be read. Without the key, the state stays LeaveAsIs.
    void ReadTrack(const nlohmann::json& j, LoadContext& ctx) override {
        nlohmann::json rest = j;
        if (auto it = j.find("postPlaybackState"); it != j.end()) {
            LoadContext::Scope s(ctx, "postPlaybackState");
            Codec<PostPlaybackState>::Read(postPlaybackState, *it, ctx);
            rest.erase("postPlaybackState");
        }
        TrackAsset::ReadTrack(rest, ctx);
    }
    std::unique_ptr<TrackMixer> CreateMixer(PlayableDirector&) const override;
};

class ActivationMixer : public TrackMixer {
  public:
    explicit ActivationMixer(const ActivationTrack& t) : track_(t) {}
    // Runs before the first ProcessFrame, which may already switch the object, so this is the
    // state that Revert can return to.
    void OnGraphStart(Object* binding) override {
        if (auto* o = dynamic_cast<SceneObject*>(binding)) wasActive_ = o->activeSelf();
    }
    void ProcessFrame(const TimelineFrame&, Object* binding,
                      std::span<const MixerInput> inputs) override {
        auto* o = dynamic_cast<SceneObject*>(binding);
        if (!o) return;
        bool on = false;
        // One clip with weight is enough to keep the object active; in a gap, or with no clips, it
        // is switched off.
        for (const MixerInput& in : inputs) on = on || in.weight > 0;
        // SetActive is called just on a change, not on every frame of a clip.
        if (o->activeSelf() != on) o->SetActive(on);
    }
    void OnGraphStop(Object* binding) override {
        auto* o = dynamic_cast<SceneObject*>(binding);
        if (!o) return;
        switch (track_.postPlaybackState) {
            case PostPlaybackState::Active:
                o->SetActive(true);
                break;
            case PostPlaybackState::Inactive:
                o->SetActive(false);
                break;
            case PostPlaybackState::Revert:
                o->SetActive(wasActive_);
                break;
            // The object keeps the state the last evaluated frame gave it.
            case PostPlaybackState::LeaveAsIs:
                break;
        }
    }

  private:
    const ActivationTrack& track_;
    bool wasActive_ = false;
};

std::unique_ptr<TrackMixer> ActivationTrack::CreateMixer(PlayableDirector&) const {
    return std::make_unique<ActivationMixer>(*this);
}

// ---------------------------------------------------------------------------------------------
// Audio

struct AudioPlayableAsset {
    AudioClipRef clip;
    float volume = 1;  // 0..1, times the clip's weight
};

class AudioTrack : public TypedTrack<AudioSource, AudioPlayableAsset> {
  public:
    std::unique_ptr<TrackMixer> CreateMixer(PlayableDirector&) const override;
};

// Plays one clip at a time on the source. playing_ is the index of the clip this mixer started, or
// -1, and baseVolume_ is the source's volume from before the timeline changed it.
class AudioMixer : public TrackMixer {
  public:
    explicit AudioMixer(const AudioTrack& t) : track_(t) {}
    void OnGraphStart(Object* binding) override {
        if (auto* s = dynamic_cast<AudioSource*>(binding)) baseVolume_ = s->volume;
    }
    void ProcessFrame(const TimelineFrame& frame, Object* binding,
                      std::span<const MixerInput> inputs) override {
        auto* s = dynamic_cast<AudioSource*>(binding);
        if (!s) return;
        // The heaviest clip sounds; it starts when played into near its start, so a skip past a
        // sound does not blurt the rest of it.
        int best = -1;
        // The comparison is strict, so of two clips with equal weight the earlier one wins. best
        // stays -1 when no clip has weight.
        for (size_t i = 0; i < inputs.size(); ++i)
            if (inputs[i].weight > 0 && (best < 0 || inputs[i].weight > inputs[best].weight))
                best = static_cast<int>(i);
        if (best != playing_) {
            // Stops just a sound this mixer started; one the source was already playing is left
            // alone until a clip replaces it.
            if (playing_ >= 0) s->Stop();
            playing_ = -1;
            // How far past its in point the clip is: a localTime of 2.1 with a clipIn of 2 gives
            // 0.1, under 0.25, so it starts; 2.5 gives 0.5 and stays silent. A clip that is
            // refused leaves playing_ at -1, so the test runs again next frame.
            const double into = best >= 0 ? inputs[best].localTime - track_.clips[best].clipIn : 0;
            if (best >= 0 && frame.playing && into < 0.25 && track_.data[best].clip) {
                s->clip = track_.data[best].clip;
                s->Play();
                playing_ = best;
            }
        }
        // Worked from baseVolume_ and not from the current volume, or the factors would pile up
        // frame after frame. A base of 0.8, a clip volume of 0.5 and a weight of 0.5 give 0.2.
        if (playing_ >= 0)
            s->volume = baseVolume_ * track_.data[playing_].volume * inputs[playing_].weight;
    }
    void OnGraphStop(Object* binding) override {
        auto* s = dynamic_cast<AudioSource*>(binding);
        if (!s) return;
        if (playing_ >= 0) s->Stop();
        // Given back even when no clip is sounding now, since an earlier clip may have changed the
        // volume.
        s->volume = baseVolume_;
        playing_ = -1;
    }

  private:
    const AudioTrack& track_;
    float baseVolume_ = 1;
    int playing_ = -1;
};

std::unique_ptr<TrackMixer> AudioTrack::CreateMixer(PlayableDirector&) const {
    return std::make_unique<AudioMixer>(*this);
}

// ---------------------------------------------------------------------------------------------
// Signal

struct SignalEmitter {
    float time = 0;            // seconds on the timeline
    std::string signal;        // the reaction's name on the receiver
    bool retroactive = false;  // fires too when the playhead jumps over it (a skip)
    bool emitOnce = false;     // once per playback, even when the timeline loops
};

class SignalTrack : public TrackAsset {
  public:
    std::vector<SignalEmitter> markers;  // in order of time

    void ReadTrack(const nlohmann::json& j, LoadContext& ctx) override {
        nlohmann::json rest = j;
        if (auto it = j.find("markers"); it != j.end()) {
            LoadContext::Scope s(ctx, "markers");
            Codec<std::vector<SignalEmitter>>::Read(markers, *it, ctx);
            for (size_t i = 0; i < markers.size(); ++i) {
                LoadContext::Scope m(ctx, i);
                // Written as a negated range so that a NaN time fails as well. The order check
                // comes second and allows equal times, so 1, 3, 3 passes and 3, 1 does not.
                if (!(markers[i].time >= 0 && markers[i].time <= 3600))
                    ctx.Error("a marker's time is seconds from 0 to 3600");
                else if (i > 0 && markers[i].time < markers[i - 1].time)
                    ctx.Error("markers are listed in order of time");
                if (markers[i].signal.empty()) ctx.Error("a marker names its \"signal\"");
            }
            rest.erase("markers");
        }
        TrackAsset::ReadTrack(rest, ctx);
        // Checked after the base reader has run, since that is what fills clips.
        if (!clips.empty()) ctx.Error("a SignalTrack holds markers, not clips");
    }
    std::string BindingKind() const override { return "SignalReceiver"; }
    // Returns an empty string on success; otherwise it returns the reason and leaves out
    // untouched.
    std::string Bind(const RefTarget& t, Ref<Object>& out) const override {
        SignalReceiver* p = nullptr;
        const Object* owner = nullptr;
        std::string why = BindTarget<SignalReceiver>(t, p, owner);
        if (why.empty()) out = Ref<Object>(p, owner);
        return why;
    }
    // Takes the last marker as the latest, which relies on the markers being in order of time.
    double EndTime() const override { return markers.empty() ? 0 : markers.back().time; }
    std::unique_ptr<TrackMixer> CreateMixer(PlayableDirector&) const override;
};

// Fires the markers the playhead has passed since the last evaluation. fired_ has one flag per
// marker and lives as long as the mixer, so it carries over loops and starts afresh when the graph
// is rebuilt.
class SignalMixer : public TrackMixer {
  public:
    explicit SignalMixer(const SignalTrack& t) : track_(t), fired_(t.markers.size(), 0) {}
    void ProcessFrame(const TimelineFrame& f, Object* binding,
                      std::span<const MixerInput>) override {
        // An evaluation outside playback, such as the director's Evaluate(), fires no signals.
        if (!f.playing) return;
        auto* r = dynamic_cast<SignalReceiver*>(binding);
        // A loop is passed in two parts. With a duration of 10, going from 9.9 to 0.2 covers (9.9,
        // 10] and then (-1, 0.2]; starting from -1 lets a marker at 0 fire, as the lower bound is
        // left out.
        if (f.wrapped) {
            Pass(r, f.previousTime, f.duration, f.jumped);
            Pass(r, -1, f.time, f.jumped);
        } else if (f.time > f.previousTime) {
            Pass(r, f.previousTime, f.time, f.jumped);
        }
    }

  private:
    // Fires the markers in (from, to]; after a jump only the retroactive ones.
    void Pass(SignalReceiver* r, double from, double to, bool jumped) {
        for (size_t i = 0; i < track_.markers.size(); ++i) {
            const SignalEmitter& m = track_.markers[i];
            // Leaving out the start and including the end means a marker exactly on a frame's time
            // fires in that frame and not again in the next.
            if (m.time <= from || m.time > to) continue;
            if (jumped && !m.retroactive) continue;
            if (m.emitOnce && fired_[i]) continue;
            // Set even when no receiver is bound, so an emitOnce marker passed without one is used
            // up for this playback.
            fired_[i] = 1;
            // The reaction may stop the director. That stop waits until the evaluation ends, so
            // this mixer and its track outlive the loop.
            if (r) r->Receive(m.signal);
        }
    }
    const SignalTrack& track_;
    std::vector<char> fired_;
};

std::unique_ptr<TrackMixer> SignalTrack::CreateMixer(PlayableDirector&) const {
    return std::make_unique<SignalMixer>(*this);
}

// ---------------------------------------------------------------------------------------------
// Camera rig

struct CameraRigShot {
    std::string VirtualCamera;  // the director's reference naming the rig
};

class CameraRigTrack : public TypedTrack<CameraBrain, CameraRigShot> {
  public:
    // The base call comes first because it fills data[index], which the check then reads.
    void ReadClip(size_t index, const nlohmann::json& j, LoadContext& ctx) override {
        TypedTrack::ReadClip(index, j, ctx);
        if (data[index].VirtualCamera.empty()) ctx.Error("a shot names its \"VirtualCamera\"");
    }
    // Lists the names in shot order; a rig used by two shots appears twice.
    void ExposedNames(std::vector<std::string>& out) const override {
        for (const CameraRigShot& s : data) out.push_back(s.VirtualCamera);
    }
    std::unique_ptr<TrackMixer> CreateMixer(PlayableDirector& d) const override;
};

class CameraRigMixer : public TrackMixer {
  public:
    CameraRigMixer(const CameraRigTrack& t, PlayableDirector& d) : track_(t), director_(&d) {}
    // Resolves the rigs once per graph, so a reference rebound during playback is not picked up
    // until the graph is rebuilt. A shot without a rig still gets an empty entry, which keeps
    // rigs_ in step with the inputs.
    void OnGraphStart(Object*) override {
        rigs_.clear();
        for (const CameraRigShot& s : track_.data) {
            SceneObject* o = director_ ? director_->ResolveReference(s.VirtualCamera) : nullptr;
            VirtualCamera* v = o ? o->GetComponent<VirtualCamera>() : nullptr;
            if (!v)
                Log::Warn("{}: shot '{}' names no camera rig bound on the director", track_.name,
                          s.VirtualCamera);
            rigs_.push_back(Ref<VirtualCamera>(v));
        }
    }
    void ProcessFrame(const TimelineFrame&, Object* binding,
                      std::span<const MixerInput> inputs) override {
        auto* brain = dynamic_cast<CameraBrain*>(binding);
        if (!brain) return;
        // At most two shots overlap: the later one fades in over the earlier.
        int a = -1, b = -1;
        for (size_t i = 0; i < inputs.size(); ++i) {
            // Skips shots with no weight and those whose rig was not found or has since gone.
            if (inputs[i].weight <= 0 || !rigs_[i]) continue;
            if (a < 0)
                a = static_cast<int>(i);
            else
                b = static_cast<int>(i);
        }
        if (a < 0) return brain->ClearTimelineShot();
        // A lone shot has no shot to blend from, so its own weight goes to the brain unchanged.
        if (b < 0) return brain->SetTimelineShot(nullptr, rigs_[a].get(), inputs[a].weight);
        const float wa = inputs[a].weight, wb = inputs[b].weight;
        // Gives the later shot's share of the two: weights of 1 and 0.5 give about 0.33. Both
        // weights are above zero here, so the sum cannot be zero.
        brain->SetTimelineShot(rigs_[a].get(), rigs_[b].get(), wb / (wa + wb));
    }
    void OnGraphStop(Object* binding) override {
        if (auto* brain = dynamic_cast<CameraBrain*>(binding)) brain->ClearTimelineShot();
    }

  private:
    const CameraRigTrack& track_;
    PlayableDirector* director_;
    std::vector<Ref<VirtualCamera>> rigs_;
};

std::unique_ptr<TrackMixer> CameraRigTrack::CreateMixer(PlayableDirector& d) const {
    return std::make_unique<CameraRigMixer>(*this, d);
}

}  // namespace

// Runs every reaction whose name matches exactly, in list order, so one signal can have several. A
// name with no match does nothing.
void SignalReceiver::Receive(std::string_view signal) const {
    for (const SignalReaction& r : reactions)
        if (r.signal == signal) r.reaction.Invoke();
}

void RegisterBuiltinTracks(Registry& r) {
    r.Record<AnimationPlayableAsset>("AnimationPlayableAsset")
        .Field("clip", &AnimationPlayableAsset::clip);
    TimelineAssets::RegisterTrack<AnimationTrack>("AnimationTrack");

    r.Record<ActivationPlayableAsset>("ActivationPlayableAsset");
    // These numbers must match the order of the PostPlaybackState enumerators; a value added in
    // the middle there shifts the ones after it.
    r.Enum<PostPlaybackState>("PostPlaybackState",
                              {{"Active", 0}, {"Inactive", 1}, {"Revert", 2}, {"LeaveAsIs", 3}});
    TimelineAssets::RegisterTrack<ActivationTrack>("ActivationTrack");

    // Both ends are allowed, and NaN fails because it compares false.
    auto unit = [](float v) { return v >= 0 && v <= 1; };
    r.Record<AudioPlayableAsset>("AudioPlayableAsset")
        .Field("clip", &AudioPlayableAsset::clip)
        .Field("volume", &AudioPlayableAsset::volume, unit, "a volume from 0 to 1");
    TimelineAssets::RegisterTrack<AudioTrack>("AudioTrack");

    r.Record<SignalEmitter>("SignalEmitter")
        .Field("time", &SignalEmitter::time)
        .Field("signal", &SignalEmitter::signal)
        .Field("retroactive", &SignalEmitter::retroactive)
        .Field("emitOnce", &SignalEmitter::emitOnce);
    TimelineAssets::RegisterTrack<SignalTrack>("SignalTrack");
    r.Record<SignalReaction>("SignalReaction")
        .Field("signal", &SignalReaction::signal)
        .Field("reaction", &SignalReaction::reaction);
    r.Component<SignalReceiver>("SignalReceiver").Field("reactions", &SignalReceiver::reactions);

    r.Record<CameraRigShot>("CameraRigShot").Field("VirtualCamera", &CameraRigShot::VirtualCamera);
    TimelineAssets::RegisterTrack<CameraRigTrack>("CameraRigTrack");
}
