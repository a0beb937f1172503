// Timelines: assets of tracks and clips read from JSON, and the director that plays one on the
// scene. Every evaluated frame each track's mixer gets the weight of each of its clips and writes
// the blend into the object its output stream is bound to.
//
//   { "duration": 8,
//     "tracks": [ { "type": "ActivationTrack", "name": "Cutscene", "postPlaybackState": "Inactive",
//                   "clips": [ { "start": 0, "duration": 8 } ] },
//                 { "type": "AnimationTrack", "name": "Player",
//                   "clips": [ { "start": 1, "duration": 3, "easeIn": 0.3, "easeOut": 0.3,
//                                "clip": "animation/roar.clip.json" } ] } ] }
//
// Clips of one track that overlap cross-fade over the overlap (the earlier fades out while the
// later fades in); where no neighbour overlaps, easeIn and easeOut fade against nothing.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/reflect/scene_event.h"

class LoadContext;
class PlayableDirector;
class Registry;
class SceneObject;
struct RefTarget;

// Where one clip sits on its track and how it fades. Seconds of timeline time.
struct TimelineClip {
    double start = 0;
    double duration = 0;  // [> 0]
    double easeIn = 0;    // fade at the start when no earlier clip overlaps [>= 0]
    double easeOut = 0;   // fade at the end when no later clip overlaps [>= 0]
    double clipIn = 0;    // seconds into the clip's source at its start [>= 0]
    double blendIn = 0;   // overlap with the clip before it (worked out on reading)
    double blendOut = 0;  // overlap with the clip after it

    double end() const { return start + duration; }
    // 0 outside the clip, 1 inside its fades, linear across them. A clip is [start, end); the
    // end itself counts when `inclusiveEnd` (the last frame of a timeline that ends there).
    float WeightAt(double t, bool inclusiveEnd = false) const;
    // Seconds into the clip's source at timeline time t.
    double LocalTime(double t) const { return clipIn + (t - start); }
};

// What a mixer gets of one clip on an evaluated frame.
struct MixerInput {
    float weight = 0;
    double localTime = 0;  // seconds into the clip's source
};

struct TimelineFrame {
    double time = 0;          // the timeline time evaluated
    double previousTime = 0;  // the time evaluated before (the same after a jump)
    double duration = 0;
    bool playing = false;  // advancing through time; false when evaluated in place (paused, scrub)
    bool jumped = false;   // the time was set since the last evaluation
    bool wrapped = false;  // a looping timeline passed its end this frame
    PlayableDirector* director = nullptr;
};

// The run-time half of a track, made per director when its graph is built.
class TrackMixer {
  public:
    virtual ~TrackMixer() = default;
    virtual void OnGraphStart(Object* /*binding*/) {}
    // Every evaluated frame while the graph lives; one input per clip, in clip order.
    virtual void ProcessFrame(const TimelineFrame& frame, Object* binding,
                              std::span<const MixerInput> inputs) = 0;
    // When the graph stops: give the bound object back what the track changed.
    virtual void OnGraphStop(Object* /*binding*/) {}
};

// A track of a timeline asset. Subclasses read their clips' own keys and make the mixer.
class TrackAsset {
  public:
    virtual ~TrackAsset() = default;

    std::string type;  // the registered track type ("AnimationTrack")
    std::string name;  // the output stream name directors bind by
    bool muted = false;
    std::vector<TimelineClip> clips;  // in order of start

    // The keys of a clip entry besides start, duration, easeIn, easeOut and clipIn (already
    // removed from `data`), for clip `index`. Reports unknown keys as errors.
    virtual void ReadClip(size_t index, const nlohmann::json& data, LoadContext& ctx);
    // Track keys besides type, name, muted and clips (removed); the default allows none.
    virtual void ReadTrack(const nlohmann::json& data, LoadContext& ctx);
    // What this track drives, for messages ("a Text"); empty when it binds nothing.
    virtual std::string BindingKind() const { return {}; }
    // Casts a scene-data target into the object the mixer gets: "" or why it does not fit.
    virtual std::string Bind(const RefTarget& target, Ref<Object>& out) const;
    // Names of the director's references that this track's clips use (camera rigs, tween ends).
    virtual void ExposedNames(std::vector<std::string>& /*out*/) const {}
    // The latest time anything of the track happens (its last clip's end, a marker's time).
    virtual double EndTime() const;
    virtual std::unique_ptr<TrackMixer> CreateMixer(PlayableDirector& director) const = 0;
};

// A track that binds one kind of component (or a scene object) and reads each clip's keys as one
// registered record `ClipData` (the clip class: its data or a template behaviour).
template <class Binding, class ClipData>
class TypedTrack : public TrackAsset {
  public:
    std::vector<ClipData> data;  // one per clip

    void ReadClip(size_t index, const nlohmann::json& j, LoadContext& ctx) override;
    std::string BindingKind() const override;
    std::string Bind(const RefTarget& target, Ref<Object>& out) const override;
};

struct TimelineAsset {
    std::string path;
    double duration = 0;  // seconds: given, else the end of what the tracks hold
    std::vector<std::unique_ptr<TrackAsset>> tracks;

    const TrackAsset* FindTrack(std::string_view stream) const;
};
using TimelineAssetRef = std::shared_ptr<const TimelineAsset>;

namespace TimelineAssets {
// Track types by name; each subsystem registers its own (RegisterTimelineTypes, the game's
// cutscene tracks). Registering a name again replaces it.
using TrackFactory = std::function<std::unique_ptr<TrackAsset>()>;
void RegisterTrack(std::string type, TrackFactory factory);
template <class T>
void RegisterTrack(std::string type) {
    RegisterTrack(std::move(type), [] { return std::make_unique<T>(); });
}

// Loads (once per path) a timeline from the content folder. On failure returns null and sets
// `error` to every located fault ("content/timelines/x.timeline.json: /tracks/1/clips/0/duration:
// ..."), one a line.
TimelineAssetRef Load(std::string_view path, std::string& error);
// The same from text in hand; `label` names it in messages. Not cached.
TimelineAssetRef Parse(std::string_view text, const std::string& label, std::string& error);
void SetContentRoot(std::string root);
const std::string& ContentRoot();
void Clear();
}  // namespace TimelineAssets

enum class DirectorWrapMode {
    Hold,  // stays on the last frame, still playing, until stopped
    Loop,  // starts over
    None,  // stops at the end: the graph goes, tracks give back what they changed
};
enum class DirectorUpdateMode {
    GameTime,          // scaled time: a time scale of 0 freezes the cutscene
    UnscaledGameTime,  // real time
    Manual,            // only Evaluate() and the time set in code move it
};
enum class PlayState { Stopped, Paused, Playing };

// An output stream (track name) or clip reference name and what scene data bound it to.
struct TimelineBinding {
    std::string stream;
    Ref<Object> target;  // a component or a scene object, as the track wants
};

class PlayableDirector : public Component {
  public:
    PlayableDirector() = default;
    // A copy (Instantiate) takes the settings and starts stopped, without a graph.
    PlayableDirector(const PlayableDirector& o)
        : Component(o),
          playableAsset(o.playableAsset),
          playOnAwake(o.playOnAwake),
          extrapolationMode(o.extrapolationMode),
          timeUpdateMode(o.timeUpdateMode),
          initialTime(o.initialTime),
          bindings(o.bindings),
          played(o.played),
          stopped(o.stopped) {}

    TimelineAssetRef playableAsset;
    bool playOnAwake = false;  // plays when enabled
    DirectorWrapMode extrapolationMode = DirectorWrapMode::None;
    DirectorUpdateMode timeUpdateMode = DirectorUpdateMode::GameTime;
    double initialTime = 0;                 // where Play starts after a stop
    std::vector<TimelineBinding> bindings;  // track outputs and clip references by name
    SceneEvent played;                      // scene-data calls when playback starts
    SceneEvent stopped;                     // ... when it stops (Stop, the end with None)

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Play();
    void Pause();
    void Resume();
    // Ends playback at once: the graph goes and `stopped` fires; time goes back to initialTime.
    void Stop();
    // Evaluates the current time now (building the graph when there is none), without playing.
    void Evaluate();
    // The playhead. Setting it while playing moves the next frame there; markers passed over
    // fire only when they are retroactive.
    double time() const { return time_; }
    void SetTime(double t);
    void SetTimeSeconds(float t) { SetTime(t); }  // for scene events
    double duration() const { return playableAsset ? playableAsset->duration : 0; }
    PlayState state() const { return state_; }
    bool isPlaying() const { return state_ == PlayState::Playing; }

    // The target of a stream or reference name (null when unbound); setting one rebinds it,
    // for the graph in play too.
    Object* GetGenericBinding(std::string_view stream) const;
    void SetGenericBinding(std::string_view stream, Object* target);
    // A clip reference as a scene object (a camera rig, a tween's end); null when unbound.
    SceneObject* ResolveReference(std::string_view name) const;

    // Code listeners of the same moments as `played` and `stopped`; ids are never 0.
    int AddPlayedListener(std::function<void(PlayableDirector&)> f);
    int AddStoppedListener(std::function<void(PlayableDirector&)> f);
    void RemoveListener(int id);

    // Called by the timeline system once per frame in the timeline phase.
    void Advance(float scaledDt, float unscaledDt);

  private:
    struct TrackRun {
        const TrackAsset* track = nullptr;
        std::unique_ptr<TrackMixer> mixer;
        Ref<Object> binding;
        std::vector<MixerInput> inputs;
    };
    struct Listener {
        int id;
        bool stopped;
        std::function<void(PlayableDirector&)> f;
    };

    void BuildGraph();
    void DestroyGraph();
    void EvaluateAt(double t, bool playing, bool wrapped, bool inclusiveEnd);
    void Fire(bool stoppedEvent);
    void Register();
    void Unregister();

    std::vector<TrackRun> graph_;
    TimelineAssetRef graphAsset_;
    bool hasGraph_ = false;
    PlayState state_ = PlayState::Stopped;
    double time_ = 0;
    double evaluatedTime_ = 0;
    bool jumped_ = false;
    int evaluating_ = 0;
    bool stopAfterEvaluation_ = false;
    bool registered_ = false;
    std::vector<Listener> listeners_;
    int nextListener_ = 1;
};

// What a signal track's markers call: reactions by signal name, configured with the scene data on
// the object the track is bound to.
struct SignalReaction {
    std::string signal;
    SceneEvent reaction;
};
class SignalReceiver : public Component {
  public:
    std::vector<SignalReaction> reactions;
    // Invokes every reaction to `signal`, in order; an unknown signal does nothing.
    void Receive(std::string_view signal) const;
};

// Plays every playing director in the frame's timeline phase. Added to a world when its first
// director is enabled; an app may add it up front.
class TimelineSystem : public EngineSystem {
  public:
    static TimelineSystem& Of(World& world);
    void EvaluateTimelines() override;
    void Add(PlayableDirector* d);
    void Remove(PlayableDirector* d);
    size_t directorCount() const { return directors_.size(); }

  private:
    std::vector<PlayableDirector*> directors_;
    std::vector<Ref<PlayableDirector>> walk_;
};

// The director, the signal receiver, the built-in tracks (animation, activation, audio, signal,
// camera rig) and the sample set (light control, screen fader, time dilation, transform tween).
void RegisterTimelineTypes(Registry& r);

#include "platform/timeline/timeline_impl.h"
