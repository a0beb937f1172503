// The director: plays a timeline asset on the scene, building one mixer per track (the graph) on
// play and taking it down on stop, and the timeline phase that advances every playing director.
#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/timeline/timeline.h"

// ---------------------------------------------------------------------------------------------
// Lifecycle

void PlayableDirector::OnEnable() {
    Register();
    if (playOnAwake && playableAsset) Play();
}

void PlayableDirector::OnDisable() {
    // A director switched off lets go of what it drives, as a stop does.
    if (state_ != PlayState::Stopped || hasGraph_) Stop();
    Unregister();
}

void PlayableDirector::OnDestroy() {
    Unregister();
}

void PlayableDirector::Register() {
    if (registered_) return;
    TimelineSystem::Of(world()).Add(this);
    registered_ = true;
}

void PlayableDirector::Unregister() {
    if (!registered_) return;
    if (auto* s = world().GetSystem<TimelineSystem>()) s->Remove(this);
    registered_ = false;
}

// ---------------------------------------------------------------------------------------------
// Playback

void PlayableDirector::Play() {
    if (!playableAsset) {
        Log::Warn("{}: the director has no timeline to play", gameObject().name);
        return;
    }
    if (state_ == PlayState::Stopped) {
        time_ = initialTime;
        jumped_ = false;
    }
    if (!hasGraph_) BuildGraph();
    const bool wasPlaying = state_ == PlayState::Playing;
    state_ = PlayState::Playing;
    // The first frame is evaluated now, so the cutscene's first pose is on screen at once and
    // markers at the very start fire.
    if (!wasPlaying) {
        evaluatedTime_ = time_ - 1e-6;
        EvaluateAt(time_, true, false, false);
        Fire(false);
    }
}

void PlayableDirector::Pause() {
    if (state_ == PlayState::Playing) state_ = PlayState::Paused;
}

void PlayableDirector::Resume() {
    if (state_ == PlayState::Paused) state_ = PlayState::Playing;
}

void PlayableDirector::Stop() {
    if (evaluating_ > 0) {
        // A track's own effect stopped us (a signal, an activation): finish the frame first.
        stopAfterEvaluation_ = true;
        return;
    }
    const bool wasRunning = state_ != PlayState::Stopped;
    state_ = PlayState::Stopped;
    DestroyGraph();
    time_ = initialTime;
    jumped_ = false;
    if (wasRunning) Fire(true);
}

void PlayableDirector::Evaluate() {
    if (!playableAsset) return;
    if (!hasGraph_) BuildGraph();
    EvaluateAt(std::clamp(time_, 0.0, duration()), false, false, time_ >= duration());
}

void PlayableDirector::SetTime(double t) {
    if (!std::isfinite(t)) return;
    time_ = std::max(0.0, t);
    jumped_ = true;
}

void PlayableDirector::Advance(float scaledDt, float unscaledDt) {
    if (state_ != PlayState::Playing || !playableAsset) return;
    double dt = 0;
    switch (timeUpdateMode) {
        case DirectorUpdateMode::GameTime:
            dt = scaledDt;
            break;
        case DirectorUpdateMode::UnscaledGameTime:
            dt = unscaledDt;
            break;
        case DirectorUpdateMode::Manual:
            dt = 0;
            break;
    }
    const double end = duration();
    time_ += dt;
    if (time_ < end) return EvaluateAt(time_, true, false, false);
    switch (extrapolationMode) {
        case DirectorWrapMode::Loop:
            time_ = end > 0 ? std::fmod(time_, end) : 0;
            EvaluateAt(time_, true, true, false);
            return;
        case DirectorWrapMode::Hold:
            time_ = end;
            EvaluateAt(end, true, false, true);
            return;
        case DirectorWrapMode::None:
            // The last frame is the end itself, then the graph goes.
            time_ = end;
            EvaluateAt(end, true, false, true);
            if (state_ == PlayState::Playing) Stop();
            return;
    }
}

// ---------------------------------------------------------------------------------------------
// Graph

void PlayableDirector::BuildGraph() {
    DestroyGraph();
    if (!playableAsset) return;
    graphAsset_ = playableAsset;  // the mixers read its tracks: it stays while they live
    graph_.reserve(playableAsset->tracks.size());
    for (auto& t : playableAsset->tracks) {
        if (t->muted) continue;
        TrackRun run;
        run.track = t.get();
        run.mixer = t->CreateMixer(*this);
        run.inputs.resize(t->clips.size());
        for (const TimelineBinding& b : bindings)
            if (b.stream == t->name) run.binding = b.target;
        graph_.push_back(std::move(run));
    }
    hasGraph_ = true;
    evaluatedTime_ = time_;
    for (TrackRun& r : graph_)
        if (r.mixer) r.mixer->OnGraphStart(r.binding.get());
}

void PlayableDirector::DestroyGraph() {
    if (!hasGraph_) return;
    hasGraph_ = false;
    // Taken out first: a mixer giving things back may activate objects whose callbacks reach us.
    std::vector<TrackRun> graph = std::move(graph_);
    graph_.clear();
    for (TrackRun& r : graph)
        if (r.mixer) r.mixer->OnGraphStop(r.binding.get());
    graph.clear();
    graphAsset_.reset();
}

void PlayableDirector::EvaluateAt(double t, bool playing, bool wrapped, bool inclusiveEnd) {
    if (!hasGraph_) return;
    TimelineFrame frame;
    frame.time = t;
    frame.previousTime = evaluatedTime_;
    frame.duration = duration();
    frame.playing = playing;
    frame.jumped = jumped_;
    frame.wrapped = wrapped;
    frame.director = this;
    jumped_ = false;
    evaluatedTime_ = t;
    ++evaluating_;
    // By index: a mixer's effect may rebind a stream; a stop it causes waits for the frame's end.
    for (size_t i = 0; i < graph_.size(); ++i) {
        TrackRun& r = graph_[i];
        const auto& clips = r.track->clips;
        for (size_t c = 0; c < clips.size(); ++c) {
            r.inputs[c].weight = clips[c].WeightAt(t, inclusiveEnd);
            r.inputs[c].localTime = clips[c].LocalTime(t);
        }
        if (r.mixer) r.mixer->ProcessFrame(frame, r.binding.get(), r.inputs);
    }
    --evaluating_;
    if (evaluating_ == 0 && stopAfterEvaluation_) {
        stopAfterEvaluation_ = false;
        Stop();
    }
}

// ---------------------------------------------------------------------------------------------
// Bindings and events

Object* PlayableDirector::GetGenericBinding(std::string_view stream) const {
    for (const TimelineBinding& b : bindings)
        if (b.stream == stream) return b.target.get();
    return nullptr;
}

void PlayableDirector::SetGenericBinding(std::string_view stream, Object* target) {
    const Object* owner = target;
    Ref<Object> ref(target, owner);
    bool found = false;
    for (TimelineBinding& b : bindings)
        if (b.stream == stream) {
            b.target = ref;
            found = true;
        }
    if (!found) bindings.push_back({std::string(stream), ref});
    for (TrackRun& r : graph_)
        if (r.track->name == stream) r.binding = ref;
}

SceneObject* PlayableDirector::ResolveReference(std::string_view name) const {
    Object* o = GetGenericBinding(name);
    if (auto* so = dynamic_cast<SceneObject*>(o)) return so;
    if (auto* c = dynamic_cast<Component*>(o)) return &c->gameObject();
    return nullptr;
}

int PlayableDirector::AddPlayedListener(std::function<void(PlayableDirector&)> f) {
    listeners_.push_back({nextListener_, false, std::move(f)});
    return nextListener_++;
}

int PlayableDirector::AddStoppedListener(std::function<void(PlayableDirector&)> f) {
    listeners_.push_back({nextListener_, true, std::move(f)});
    return nextListener_++;
}

void PlayableDirector::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void PlayableDirector::Fire(bool stoppedEvent) {
    (stoppedEvent ? stopped : played).Invoke();
    // A copy: a listener may add or remove listeners, or destroy us (the Ref check below).
    const std::vector<Listener> snapshot = listeners_;
    Ref<PlayableDirector> self(this);
    for (const Listener& l : snapshot) {
        if (!self) return;
        if (l.stopped == stoppedEvent) l.f(*this);
    }
}

// ---------------------------------------------------------------------------------------------
// The timeline phase

TimelineSystem& TimelineSystem::Of(World& world) {
    if (auto* s = world.GetSystem<TimelineSystem>()) return *s;
    return world.AddSystem<TimelineSystem>();
}

void TimelineSystem::Add(PlayableDirector* d) {
    directors_.push_back(d);
}

void TimelineSystem::Remove(PlayableDirector* d) {
    std::erase(directors_, d);
}

void TimelineSystem::EvaluateTimelines() {
    if (directors_.empty()) return;
    World& w = World::Current();
    const float scaled = w.clock().deltaTime;
    const float unscaled = w.clock().unscaledDeltaTime;
    // By reference: a timeline's effect may switch another director off or destroy it.
    walk_.assign(directors_.begin(), directors_.end());
    for (auto& ref : walk_)
        if (PlayableDirector* d = ref.get()) d->Advance(scaled, unscaled);
}
