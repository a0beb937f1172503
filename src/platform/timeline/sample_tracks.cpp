// The sample tracks that come with the timeline: light control, screen fader, time dilation and
// transform tween. Each blends its clips by weight over what the bound object had when the
// timeline started, and gives that back when it stops.
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/color.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/reflect/registry.h"
#include "platform/render/lighting.h"
#include "platform/timeline/timeline.h"
#include "platform/timeline/timeline_tracks.h"
#include "platform/ui/widgets.h"

namespace {

// A scaled add, not a lerp: `base` stays at full strength, so callers must pass weights that sum
// to 1 over all their calls. With base 0.2, add 1 and w 0.5 a channel becomes 0.7, where a lerp
// would give 0.6. Alpha is scaled like the other channels.
Color Mix(const Color& base, const Color& add, float w) {
    return {base.r + add.r * w, base.g + add.g * w, base.b + add.b * w, base.a + add.a * w};
}

// Σ weights, capped at 1: what the clips cover; the rest is the remembered default's.
float Covered(std::span<const MixerInput> inputs) {
    float total = 0;
    for (const MixerInput& in : inputs) total += in.weight;
    // The cap keeps the default's share from going negative: weights 0.7 and 0.6 sum to 1.3, and
    // without it the rest would be -0.3. With no inputs the result is 0 and the default counts in
    // full.
    return std::min(total, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Light control

struct LightControlBehaviour {
    Color color{1, 1, 1, 1};
    float intensity = 1;
};
struct LightControlClip {
    LightControlBehaviour templateBehaviour;
};

class LightControlTrack : public TypedTrack<Light, LightControlClip> {
  public:
    std::unique_ptr<TrackMixer> CreateMixer(PlayableDirector&) const override;
};

// Remembers the light on the first frame that finds one, and blends each later frame from that
// memory rather than from the light's current values, so results do not build up from frame to
// frame.
class LightControlMixer : public TrackMixer {
  public:
    explicit LightControlMixer(const LightControlTrack& t) : track_(t) {}
    void ProcessFrame(const TimelineFrame&, Object* binding,
                      std::span<const MixerInput> inputs) override {
        auto* light = dynamic_cast<Light*>(binding);
        if (!light) return;
        // Must come before the writes below, or the mixer would remember its own blend and give
        // that back at the end.
        if (!first_) {
            first_ = true;
            color_ = light->color;
            intensity_ = light->intensity;
        }
        Color c = Color::Clear();
        float intensity = 0;
        // Inputs come one per clip in clip order, so the same index finds the clip's data.
        for (size_t i = 0; i < inputs.size(); ++i) {
            const LightControlBehaviour& b = track_.data[i].templateBehaviour;
            c = Mix(c, b.color, inputs[i].weight);
            intensity += b.intensity * inputs[i].weight;
        }
        // A clip of intensity 8 at weight 0.25 over a remembered 2 gives 8 * 0.25 + 2 * 0.75 =
        // 3.5. Between clips the rest is 1 and the light shows its remembered values.
        const float rest = 1 - Covered(inputs);
        light->color = Mix(c, color_, rest);
        light->intensity = intensity + intensity_ * rest;
    }
    void OnGraphStop(Object* binding) override {
        auto* light = dynamic_cast<Light*>(binding);
        // Without the `first_` test, a graph that stops before any frame was processed would
        // overwrite the light with this mixer's initial members.
        if (!light || !first_) return;
        light->color = color_;
        light->intensity = intensity_;
        // Lets the next run remember the light afresh.
        first_ = false;
    }

  private:
    // A reference, so the track has to outlive the mixer.
    const LightControlTrack& track_;
    // True once color_ and intensity_ hold the light's own values.
    bool first_ = false;
    Color color_;
    float intensity_ = 1;
};

std::unique_ptr<TrackMixer> LightControlTrack::CreateMixer(PlayableDirector&) const {
    return std::make_unique<LightControlMixer>(*this);
}

// ---------------------------------------------------------------------------------------------
// Screen fader

struct ScreenFaderBehaviour {
    Color color{0, 0, 0, 1};
};
struct ScreenFaderClip {
    ScreenFaderBehaviour templateBehaviour;
};

class ScreenFaderTrack : public TypedTrack<Image, ScreenFaderClip> {
  public:
    std::unique_ptr<TrackMixer> CreateMixer(PlayableDirector&) const override;
};

// Works like LightControlMixer, on the image's colour alone: remembered on the first frame with an
// image, blended by weight, written back at the stop.
class ScreenFaderMixer : public TrackMixer {
  public:
    explicit ScreenFaderMixer(const ScreenFaderTrack& t) : track_(t) {}
    void ProcessFrame(const TimelineFrame&, Object* binding,
                      std::span<const MixerInput> inputs) override {
        auto* image = dynamic_cast<Image*>(binding);
        if (!image) return;
        if (!first_) {
            first_ = true;
            default_ = image->color;
        }
        Color c = Color::Clear();
        for (size_t i = 0; i < inputs.size(); ++i)
            c = Mix(c, track_.data[i].templateBehaviour.color, inputs[i].weight);
        // At a covered weight of 0.5 the image still shows half of its remembered colour, alpha
        // included, so easing a clip in or out fades the screen.
        image->color = Mix(c, default_, 1 - Covered(inputs));
    }
    void OnGraphStop(Object* binding) override {
        auto* image = dynamic_cast<Image*>(binding);
        if (!image || !first_) return;
        image->color = default_;
        first_ = false;
    }

  private:
    const ScreenFaderTrack& track_;
    bool first_ = false;
    Color default_;
};

std::unique_ptr<TrackMixer> ScreenFaderTrack::CreateMixer(PlayableDirector&) const {
    return std::make_unique<ScreenFaderMixer>(*this);
}

// ---------------------------------------------------------------------------------------------
// Time dilation

struct TimeDilationBehaviour {
    float timeScale = 1;  // [0..100]
};
struct TimeDilationClip {
    TimeDilationBehaviour templateBehaviour;
};

// Binds nothing: it sets the world's time scale.
class TimeDilationTrack : public TrackAsset {
  public:
    std::vector<TimeDilationClip> data;
    void ReadClip(size_t index, const nlohmann::json& j, LoadContext& ctx) override {
        // Grows on demand because the reader skips malformed entries without calling this; the
        // skipped slots hold defaults and the index still matches the clip.
        if (data.size() <= index) data.resize(index + 1);
        // A clip with no keys of its own keeps the default scale of 1.
        if (!j.empty()) Codec<TimeDilationClip>::Read(data[index], j, ctx);
    }
    std::unique_ptr<TrackMixer> CreateMixer(PlayableDirector&) const override;
};

class TimeDilationMixer : public TrackMixer {
  public:
    explicit TimeDilationMixer(const TimeDilationTrack& t) : track_(t) {}
    // Nothing has to be bound first, so the scale can be remembered at the start, before the first
    // frame changes it.
    void OnGraphStart(Object*) override { default_ = Time::timeScale(); }
    void ProcessFrame(const TimelineFrame&, Object*, std::span<const MixerInput> inputs) override {
        float scale = 0;
        for (size_t i = 0; i < inputs.size(); ++i)
            scale += track_.data[i].templateBehaviour.timeScale * inputs[i].weight;
        // A clip of 0.1 at weight 0.5 over a default of 1 gives 0.05 + 0.5 = 0.55. This is written
        // on each evaluated frame, in gaps between clips too, so a scale set elsewhere during
        // playback is overwritten.
        Time::SetTimeScale(scale + default_ * (1 - Covered(inputs)));
    }
    void OnGraphStop(Object*) override { Time::SetTimeScale(default_); }

  private:
    const TimeDilationTrack& track_;
    float default_ = 1;
};

std::unique_ptr<TrackMixer> TimeDilationTrack::CreateMixer(PlayableDirector&) const {
    return std::make_unique<TimeDilationMixer>(*this);
}

// ---------------------------------------------------------------------------------------------
// Transform tween

enum class TweenType { Linear, Deceleration, Harmonic };

struct TransformTweenBehaviour {
    bool tweenPosition = true;
    bool tweenRotation = true;
    TweenType tweenType = TweenType::Linear;
};
struct TransformTweenClip {
    std::string startLocation;  // director references; a missing start is where the object was
    std::string endLocation;
    TransformTweenBehaviour templateBehaviour;
};

class TransformTweenTrack : public TypedTrack<SceneObject, TransformTweenClip> {
  public:
    void ReadClip(size_t index, const nlohmann::json& j, LoadContext& ctx) override {
        // Has to run first: it fills the data[index] that the check below reads.
        TypedTrack::ReadClip(index, j, ctx);
        if (data[index].endLocation.empty()) ctx.Error("a tween names its \"endLocation\"");
    }
    // Gives names as the clips hold them, so one used by two clips appears twice. An absent start
    // is left out; the end needs no such test because ReadClip reports an empty one.
    void ExposedNames(std::vector<std::string>& out) const override {
        for (const TransformTweenClip& c : data) {
            if (!c.startLocation.empty()) out.push_back(c.startLocation);
            out.push_back(c.endLocation);
        }
    }
    std::unique_ptr<TrackMixer> CreateMixer(PlayableDirector& d) const override;
};

// Maps progress 0..1 onto 0..1 with both ends fixed. At t = 0.25 Linear gives 0.25, Deceleration 1
// - 0.75 * 0.75 = 0.4375 (fast start, slow finish) and Harmonic about 0.146 (slow at both ends).
float Ease(TweenType type, float t) {
    switch (type) {
        case TweenType::Linear:
            return t;
        case TweenType::Deceleration:
            return 1 - (1 - t) * (1 - t);
        case TweenType::Harmonic:
            return 0.5f - 0.5f * std::cos(t * math::kPi);
    }
    return t;
}

// Looks up the tween ends and the object's pose once at graph start, then reads the ends'
// transforms on each frame, so an end that moves is followed.
class TransformTweenMixer : public TrackMixer {
  public:
    TransformTweenMixer(const TransformTweenTrack& t, PlayableDirector& d)
        : track_(t), director_(&d) {}
    void OnGraphStart(Object* binding) override {
        // Drops the pairs of an earlier start; ends_ must keep exactly one entry per clip, since
        // ProcessFrame indexes it by input.
        ends_.clear();
        for (const TransformTweenClip& c : track_.data) {
            SceneObject* a =
                c.startLocation.empty() ? nullptr : director_->ResolveReference(c.startLocation);
            // An unresolved end is warned about here, once per start, and still stored as null to
            // keep the indices aligned; ProcessFrame then skips that clip.
            SceneObject* b = director_->ResolveReference(c.endLocation);
            if (!b)
                Log::Warn("{}: tween end '{}' is not bound on the director", track_.name,
                          c.endLocation);
            ends_.push_back({Ref<SceneObject>(a), Ref<SceneObject>(b)});
        }
        if (auto* o = dynamic_cast<SceneObject*>(binding)) {
            position_ = o->transform().position();
            rotation_ = o->transform().rotation();
        }
    }
    void ProcessFrame(const TimelineFrame&, Object* binding,
                      std::span<const MixerInput> inputs) override {
        auto* o = dynamic_cast<SceneObject*>(binding);
        if (!o) return;
        vec3 p(0);
        // Position and rotation weights are summed apart, because a clip may tween just one of
        // them.
        float pw = 0, rw = 0;
        quat q = rotation_;
        for (size_t i = 0; i < inputs.size(); ++i) {
            const float w = inputs[i].weight;
            SceneObject* end = ends_[i].second.get();
            // Skipping zero weights also keeps w / rw below from becoming 0 / 0.
            if (w <= 0 || !end) continue;
            const TransformTweenBehaviour& b = track_.data[i].templateBehaviour;
            const TimelineClip& clip = track_.clips[i];
            // localTime includes clipIn, so taking it off leaves the seconds since the clip began:
            // clipIn 2, duration 4 and localTime 3 give 0.25. The reader accepts only positive
            // durations, so the division is sound for loaded clips.
            const float t =
                Ease(b.tweenType, math::Clamp01(static_cast<float>(
                                      (inputs[i].localTime - clip.clipIn) / clip.duration)));
            SceneObject* start = ends_[i].first.get();
            const vec3 from = start ? start->transform().position() : position_;
            const quat fromQ = start ? start->transform().rotation() : rotation_;
            if (b.tweenPosition) {
                p += math::Lerp(from, end->transform().position(), t) * w;
                pw += w;
            }
            if (b.tweenRotation) {
                rw += w;
                // A running weighted average: each clip pulls q by its share of the weight so far.
                // Weights 0.25 and 0.75 give factors 1 and 0.75; the first factor is always 1, so
                // the initial q drops out.
                q = math::Slerp(q, math::Slerp(fromQ, end->transform().rotation(), t), w / rw);
            }
        }
        // With pw 0.25, three quarters of the position remembered at the start are added. When no
        // clip moves the object nothing is written, and it stays where it is.
        if (pw > 0) o->transform().SetPosition(p + position_ * (1 - std::min(pw, 1.0f)));
        if (rw > 0) o->transform().SetRotation(q);
    }

  private:
    const TransformTweenTrack& track_;
    PlayableDirector* director_;
    // Start and end per clip, in clip order. A null start means the pose below, a null end
    // disables the clip.
    std::vector<std::pair<Ref<SceneObject>, Ref<SceneObject>>> ends_;
    vec3 position_{0};
    quat rotation_{math::kIdentity};
};

std::unique_ptr<TrackMixer> TransformTweenTrack::CreateMixer(PlayableDirector& d) const {
    return std::make_unique<TransformTweenMixer>(*this, d);
}

}  // namespace

// Ties the JSON keys to the fields and the track names to their classes. A clip's behaviour sits
// under its "template" key, and the name given to RegisterTrack is what a track's "type" must say.
void RegisterSampleTracks(Registry& r) {
    // The range checks are written as v >= 0 && v <= 100 so that NaN fails them too.
    r.Record<LightControlBehaviour>("LightControlBehaviour")
        .Field("color", &LightControlBehaviour::color)
        .Field(
            "intensity", &LightControlBehaviour::intensity,
            [](float v) { return v >= 0 && v <= 100; }, "an intensity from 0 to 100");
    r.Record<LightControlClip>("LightControlClip")
        .Field("template", &LightControlClip::templateBehaviour);
    TimelineAssets::RegisterTrack<LightControlTrack>("LightControlTrack");

    r.Record<ScreenFaderBehaviour>("ScreenFaderBehaviour")
        .Field("color", &ScreenFaderBehaviour::color);
    r.Record<ScreenFaderClip>("ScreenFaderClip")
        .Field("template", &ScreenFaderClip::templateBehaviour);
    TimelineAssets::RegisterTrack<ScreenFaderTrack>("ScreenFaderTrack");

    r.Record<TimeDilationBehaviour>("TimeDilationBehaviour")
        .Field(
            "timeScale", &TimeDilationBehaviour::timeScale,
            [](float v) { return v >= 0 && v <= 100; }, "a time scale from 0 to 100");
    r.Record<TimeDilationClip>("TimeDilationClip")
        .Field("template", &TimeDilationClip::templateBehaviour);
    TimelineAssets::RegisterTrack<TimeDilationTrack>("TimeDilationTrack");

    // The numbers are the enumerators' values in declaration order; reordering TweenType means
    // changing them here.
    r.Enum<TweenType>("TweenType", {{"Linear", 0}, {"Deceleration", 1}, {"Harmonic", 2}});
    r.Record<TransformTweenBehaviour>("TransformTweenBehaviour")
        .Field("tweenPosition", &TransformTweenBehaviour::tweenPosition)
        .Field("tweenRotation", &TransformTweenBehaviour::tweenRotation)
        .Field("tweenType", &TransformTweenBehaviour::tweenType);
    r.Record<TransformTweenClip>("TransformTweenClip")
        .Field("startLocation", &TransformTweenClip::startLocation)
        .Field("endLocation", &TransformTweenClip::endLocation)
        .Field("template", &TransformTweenClip::templateBehaviour);
    TimelineAssets::RegisterTrack<TransformTweenTrack>("TransformTweenTrack");
}
