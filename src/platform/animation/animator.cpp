// The animator: parameters, and the state machine of its controller.
#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/animation/animator_system.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/reflect/load_context.h"
#include "platform/reflect/registry.h"

struct Animator::LayerRun {
    struct Bone {
        Ref<Transform> transform;
        Transform* raw = nullptr;     // the same, unchecked: for when nothing has been destroyed
        quat rest = math::kIdentity;  // its local pose when first found: the pose of no clip
        vec3 restPosition{0};
    };
    int current = 0;
    float time = 0;  // normalized, counting passes
    int next = -1;   // the state faded to, -1 when not cross-fading
    float nextTime = 0;
    float fadeElapsed = 0, fadeDuration = 0;
    bool entered = false;       // the current state's hooks heard OnStateEnter
    bool sourceExited = false;  // ...and OnStateExit already: it is fading into itself
    bool hasRequest = false;
    Request request;
    std::vector<std::vector<std::unique_ptr<StateHook>>> hooks;  // per state
    std::vector<float> currentWeights, nextWeights;              // of the states' leaves
    std::vector<Bone> bones;                                     // the layer's, by index
    int missingBones = 0;
    int rebindIn = 0;  // frames until missing bones are looked for again
    // HandleTable::Releases() when every bone was last seen alive (none destroyed since then
    // means all still are).
    uint64_t aliveAt = ~uint64_t{0};
    float weight() const {
        return fadeDuration > 0 ? math::Clamp01(fadeElapsed / fadeDuration) : 1.0f;
    }
};

struct Animator::Runtime {
    AnimatorControllerRef controller;
    std::vector<LayerRun> layers;
    std::vector<int> paramSlots;     // controller parameter -> index in params_
    std::vector<float> paramValues;  // by controller parameter, refreshed before weighing
    std::vector<float> scratch, weights;
    // The last blend tree weighed: its layer and state, the parameter values and the leaf
    // weights they gave. A frame weighs the same tree at the same values several times.
    int treeLayer = -1, treeState = -1;
    std::vector<float> treeParams, treeWeights;
};

// The clips a timeline's animation track poses this frame, with the bones each clip's curves name
// found once per clip.
struct Animator::Override {
    struct Slot {
        std::shared_ptr<const AnimationClip> clip;
        float seconds = 0;
        float weight = 0;
        std::vector<Ref<Transform>> bones;  // by the clip's curve index
    };
    Slot slots[kOverrideSlots];
};

namespace {

// A bone's transform is mostly cold memory when its character's turn comes in a big crowd: it is
// asked for when the animator starts, and again a few bones ahead of its pose.
constexpr size_t kBonesAhead = 4;

void PrefetchBone(const Transform* t) {
    if (!t) return;
    __builtin_prefetch(t, 1);
    __builtin_prefetch(reinterpret_cast<const char*>(t) + 47, 1);  // the local pose
}

// Within one pass: a looping state wraps, another holds its last pose.
float PassTime(const ControllerState& s, float t) {
    return s.loop ? t - std::floor(t) : math::Clamp01(t);
}

// Whether a transition's exit time is reached between `from` and `to`. A looping state offers an
// exit time under 1 once per pass; otherwise it holds from the moment it is reached.
bool ExitTimeReached(const ControllerState& s, float exitTime, float from, float to) {
    if (s.loop && exitTime < 1) return std::floor(to - exitTime) > std::floor(from - exitTime);
    return to >= exitTime;
}

// The root travel of a state between two normalized times, its clips mixed by weight.
vec3 RootDelta(const ControllerState& s, const std::vector<float>& weights, float from, float to) {
    vec3 d(0);
    for (size_t i = 0; i < s.leaves.size(); ++i)
        if (weights[i] > 0)
            d += weights[i] *
                 (s.leaves[i]->RootOffset(to, s.loop) - s.leaves[i]->RootOffset(from, s.loop));
    return d;
}

// Calls fn(weight, curve) for each clip of the state that plays (curve: its curve of the layer's
// bone `bone`, null when the clip leaves the bone alone).
template <class Fn>
void ForEachWeighted(const ControllerState& s, const std::vector<float>& weights, int bone, Fn fn) {
    for (size_t i = 0; i < s.leaves.size(); ++i) {
        if (weights[i] <= 0) continue;
        const int curve = s.leafCurves[i][bone];
        fn(weights[i], curve >= 0 ? &s.leaves[i]->bones[curve] : nullptr);
    }
}

// A state's rotation of a bone at pass time `t`: its clips mixed by weight, a clip that does not
// turn the bone holding `base`.
quat BonePose(const ControllerState& s, const std::vector<float>& weights, int bone, float t,
              quat base) {
    quat q = base;
    float total = 0;
    ForEachWeighted(s, weights, bone, [&](float w, const AnimationClip::BoneCurve* c) {
        const quat r = c && !c->keys.empty() ? AnimationClip::Sample(c->keys, t) : base;
        total += w;
        q = total == w ? r : math::Slerp(q, r, w / total);
    });
    return q;
}

// The same for a bone's local position.
vec3 BonePosition(const ControllerState& s, const std::vector<float>& weights, int bone, float t,
                  vec3 base) {
    vec3 p(0);
    float total = 0;
    ForEachWeighted(s, weights, bone, [&](float w, const AnimationClip::BoneCurve* c) {
        p += w * (c && !c->positions.empty() ? AnimationClip::Sample(c->positions, t) : base);
        total += w;
    });
    return total > 0 ? p / total : base;
}

}  // namespace

Animator::Animator() = default;
Animator::Animator(const Animator& o)
    : Component(o),
      speed(o.speed),
      applyRootMotion(o.applyRootMotion),
      controller(o.controller),
      params_(o.params_) {}
Animator::~Animator() = default;

void Animator::OnEnable() {
    AnimatorSystem::Current();
    // The components that hear animation events, gathered at the first event: room now.
    receivers_.reserve(gameObject().components().size() + 2);
}

void Animator::SetController(AnimatorControllerRef c) {
    controller = std::move(c);
    if (!advancing_) EnsureRuntime();
}

bool Animator::EnsureRuntime() {
    if (!controller) {
        if (!advancing_) run_.reset();
        return false;
    }
    if (run_ && run_->controller == controller) return true;
    if (advancing_) return false;
    auto run = std::make_unique<Runtime>();
    run->controller = controller;
    static const Kind kKinds[] = {Kind::Bool, Kind::Float, Kind::Int, Kind::Trigger};
    for (const ControllerParameter& p : controller->parameters) {
        const Kind kind = kKinds[static_cast<int>(p.type)];
        if (!Find(p.name, kind)) params_.push_back({p.name, kind, p.defaultValue});
        run->paramSlots.push_back(static_cast<int>(Find(p.name, kind) - params_.data()));
    }
    run->paramValues.resize(controller->parameters.size());
    size_t leaves = 1, scratch = 0;
    for (const ControllerLayer& cl : controller->layers) {
        LayerRun& l = run->layers.emplace_back();
        l.current = cl.defaultState;
        l.bones.resize(cl.bones.size());
        l.missingBones = static_cast<int>(cl.bones.size());
        for (const ControllerState& st : cl.states) {
            leaves = std::max(leaves, st.leaves.size());
            scratch = std::max(scratch, static_cast<size_t>(st.scratchSize()));
        }
        l.hooks.resize(cl.states.size());
        for (size_t s = 0; s < cl.states.size(); ++s)
            for (const HookSpec& spec : cl.states[s].hooks) {
                PlainLoadContext ctx;  // the controller's load already reported any fault
                if (auto h = state_hooks::Create(spec.type, spec.fields, ctx))
                    l.hooks[s].push_back(std::move(h));
            }
    }
    for (LayerRun& l : run->layers) {
        l.currentWeights.assign(leaves, 0.0f);
        l.nextWeights.assign(leaves, 0.0f);
    }
    run->scratch.assign(scratch, 0.0f);
    run->weights.assign(leaves, 0.0f);
    run->treeParams.assign(controller->parameters.size(), 0.0f);
    run->treeWeights.assign(leaves, 0.0f);
    run_ = std::move(run);
    return true;
}

void Animator::Weigh(int index, int state, std::vector<float>& out) {
    Runtime& r = *run_;
    for (size_t i = 0; i < r.paramSlots.size(); ++i)
        r.paramValues[i] = params_[r.paramSlots[i]].number;
    const ControllerState& st = r.controller->layers[index].states[state];
    if (!st.tree) {
        st.LeafWeights(r.paramValues.data(), out.data(), r.scratch.data());
        return;
    }
    const size_t leaves = st.leaves.size();
    const size_t bytes = r.paramValues.size() * sizeof(float);
    if (r.treeLayer == index && r.treeState == state &&
        (bytes == 0 || std::memcmp(r.treeParams.data(), r.paramValues.data(), bytes) == 0)) {
        std::copy_n(r.treeWeights.begin(), leaves, out.begin());
        return;
    }
    st.LeafWeights(r.paramValues.data(), out.data(), r.scratch.data());
    r.treeLayer = index;
    r.treeState = state;
    std::copy(r.paramValues.begin(), r.paramValues.end(), r.treeParams.begin());
    std::copy_n(out.begin(), leaves, r.treeWeights.begin());
}

float Animator::StateLength(int index, int state) {
    Weigh(index, state, run_->weights);
    return run_->controller->layers[index].states[state].Length(run_->weights.data());
}

const Animator::LayerRun* Animator::Layer(int layer) const {
    if (!run_ || run_->controller != controller || layer < 0 ||
        layer >= static_cast<int>(run_->layers.size()))
        return nullptr;
    return &run_->layers[layer];
}

std::string_view Animator::GetCurrentStateName(int layer) const {
    const LayerRun* l = Layer(layer);
    return l ? std::string_view(run_->controller->layers[layer].states[l->current].name) : "";
}
bool Animator::IsName(std::string_view state, int layer) const {
    return Layer(layer) && GetCurrentStateName(layer) == state;
}
float Animator::normalizedTime(int layer) const {
    const LayerRun* l = Layer(layer);
    return l ? l->time : 0.0f;
}
bool Animator::IsInTransition(int layer) const {
    const LayerRun* l = Layer(layer);
    return l && l->next >= 0;
}
std::string_view Animator::GetNextStateName(int layer) const {
    const LayerRun* l = Layer(layer);
    if (!l || l->next < 0) return "";
    return run_->controller->layers[layer].states[l->next].name;
}
float Animator::transitionWeight(int layer) const {
    const LayerRun* l = Layer(layer);
    return l && l->next >= 0 ? l->weight() : 0.0f;
}

void Animator::Play(std::string state) {
    Play(state, kAnyLayer, 0);
}
void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    Queue(state, layer, 0, normalizedTime);
}
void Animator::CrossFade(std::string_view state, float normalizedDuration, int layer) {
    layer = LayerFor(state, layer);
    const LayerRun* l = (EnsureRuntime(), Layer(layer));
    const float length = l ? StateLength(layer, l->current) : 1.0f;
    Queue(state, layer, normalizedDuration * length, 0);
}
void Animator::CrossFadeInFixedTime(std::string_view state, float seconds, int layer) {
    Queue(state, layer, seconds, 0);
}

int Animator::LayerFor(std::string_view state, int layer) {
    if (layer != kAnyLayer || !EnsureRuntime()) return layer;
    const auto& layers = run_->controller->layers;
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].FindState(state) >= 0) return static_cast<int>(i);
    return 0;  // none has it: the base layer reports the name
}

void Animator::Queue(std::string_view state, int layer, float seconds, float normalizedTime) {
    layer = LayerFor(state, layer);
    if (!EnsureRuntime() || !Layer(layer)) {
        Log::Warn("{}: animator has no layer {} to play '{}' on", name(), layer, state);
        return;
    }
    const int s = run_->controller->layers[layer].FindState(state);
    if (s < 0) {
        Log::Warn("{}: animator has no state '{}'", name(), state);
        return;
    }
    const Request r{s, seconds, normalizedTime};
    if (advancing_) {
        LayerRun& l = run_->layers[layer];
        l.hasRequest = true;
        l.request = r;
        return;
    }
    advancing_ = true;
    Perform(layer, r);
    advancing_ = false;
}

// Runs a switch and any switch a hook asked for meanwhile (one level: a hook that keeps asking
// on every enter waits for the next frame).
void Animator::Perform(int index, const Request& r) {
    Switch(index, r);
    LayerRun& l = run_->layers[index];
    if (l.hasRequest) {
        l.hasRequest = false;
        Switch(index, l.request);
    }
}

void Animator::Switch(int index, const Request& r) {
    LayerRun& l = run_->layers[index];
    if (r.seconds <= 0) {
        if (l.next >= 0) CallHooks(index, l.next, l.nextTime, &StateHook::OnStateExit);
        if (l.entered && !l.sourceExited)
            CallHooks(index, l.current, l.time, &StateHook::OnStateExit);
        l.current = r.state;
        l.time = r.normalizedTime;
        l.next = -1;
        l.entered = true;
        l.sourceExited = false;
        CallHooks(index, l.current, l.time, &StateHook::OnStateEnter);
        return;
    }
    if (l.next >= 0) {
        // Asked again for the state it is already fading to (every frame, say): the fade goes on.
        if (r.state == l.next) return;
        // A fade interrupted by another: the state being faded to becomes the source.
        if (!l.sourceExited) CallHooks(index, l.current, l.time, &StateHook::OnStateExit);
        l.current = l.next;
        l.time = l.nextTime;
        l.currentWeights.swap(l.nextWeights);
        l.sourceExited = false;
    } else if (!l.entered) {
        l.entered = true;
        CallHooks(index, l.current, l.time, &StateHook::OnStateEnter);
    }
    if (r.state == l.current) {
        // Fading into itself (a second hit replays the hit reaction): the hooks hear the old
        // visit end before the new one starts, and nothing more of the old one.
        CallHooks(index, l.current, l.time, &StateHook::OnStateExit);
        l.sourceExited = true;
    }
    l.next = r.state;
    l.nextTime = r.normalizedTime;
    l.fadeElapsed = 0;
    l.fadeDuration = r.seconds;
    CallHooks(index, l.next, l.nextTime, &StateHook::OnStateEnter);
}

void Animator::SetClipOverride(int slot, std::shared_ptr<const AnimationClip> clip, float seconds,
                               float weight) {
    if (slot < 0 || slot >= kOverrideSlots) return;
    if (!override_) override_ = std::make_unique<Override>();
    Override::Slot& s = override_->slots[slot];
    if (s.clip != clip) {
        s.bones.clear();
        if (clip)
            for (const AnimationClip::BoneCurve& c : clip->bones) {
                Transform* t = GetBoneTransform(c.bone);
                s.bones.push_back(t ? Ref<Transform>(t, &t->gameObject()) : Ref<Transform>());
            }
        s.clip = std::move(clip);
    }
    s.seconds = seconds;
    s.weight = math::Clamp01(weight);
}

void Animator::ClearClipOverride() {
    override_.reset();
}

bool Animator::HasClipOverride() const {
    return override_ != nullptr;
}

void Animator::ApplyOverride() {
    float total = 0;
    for (const Override::Slot& s : override_->slots)
        if (s.clip) total += s.weight;
    if (total <= 0) return;
    // A weighted mean over the controller's pose (weight 1 - total when the clips leave some),
    // folded in one clip at a time.
    const float rest = std::max(0.0f, 1 - total);
    for (int i = 0; i < kOverrideSlots; ++i) {
        const Override::Slot& s = override_->slots[i];
        if (!s.clip || s.weight <= 0) continue;
        float before = rest;
        for (int k = 0; k < i; ++k)
            if (override_->slots[k].clip) before += override_->slots[k].weight;
        const float share = s.weight / (before + s.weight);
        const AnimationClip& clip = *s.clip;
        float t = clip.length > 0 ? s.seconds / clip.length : 0;
        t = clip.loop ? t - std::floor(t) : math::Clamp01(t);
        for (size_t c = 0; c < clip.bones.size() && c < s.bones.size(); ++c) {
            Transform* bone = s.bones[c].get();
            if (!bone) continue;
            const AnimationClip::BoneCurve& curve = clip.bones[c];
            if (!curve.keys.empty())
                bone->SetLocalRotation(math::Slerp(bone->localRotation(),
                                                   AnimationClip::Sample(curve.keys, t), share));
            if (!curve.positions.empty())
                bone->SetLocalPosition(glm::mix(bone->localPosition(),
                                                AnimationClip::Sample(curve.positions, t), share));
        }
    }
}

void Animator::Prefetch() const {
    PrefetchBytes(this, sizeof(*this));
    warm_.Prefetch(128);
}

void Animator::RememberWarm() {
    warm_.Clear();
    warm_.Note(params_.data());
    if (run_) {
        warm_.Note(run_.get());
        warm_.Note(run_->layers.data());
        warm_.Note(run_->paramValues.data());
        for (const LayerRun& l : run_->layers) warm_.Note(l.bones.data());
    }
}

void Animator::Advance(float dt) {
    if (advancing_) return;
    if (EnsureRuntime()) {
        if (!run_->layers.empty())
            for (const LayerRun::Bone& b : run_->layers[0].bones) PrefetchBone(b.raw);
        advancing_ = true;
        for (size_t i = 0; i < run_->layers.size(); ++i) AdvanceLayer(static_cast<int>(i), dt);
        advancing_ = false;
    }
    if (override_) ApplyOverride();
    RememberWarm();
}

void Animator::AdvanceLayer(int index, float dt) {
    LayerRun& l = run_->layers[index];
    const ControllerLayer& cl = run_->controller->layers[index];
    if (!l.entered) {
        l.entered = true;
        CallHooks(index, l.current, l.time, &StateHook::OnStateEnter);
    }
    const float step = dt * speed;
    Weigh(index, l.current, l.currentWeights);
    if (l.next >= 0) Weigh(index, l.next, l.nextWeights);
    auto advance = [&](int s, const std::vector<float>& w, float t) {
        const ControllerState& st = cl.states[s];
        return std::max(0.0f, t + step * st.speed / st.Length(w.data()));
    };

    const float prev = l.time;
    l.time = advance(l.current, l.currentWeights, prev);
    FireEvents(cl.states[l.current], l.currentWeights, prev, l.time);
    const float nextPrev = l.nextTime;
    if (l.next >= 0) {
        l.nextTime = advance(l.next, l.nextWeights, nextPrev);
        FireEvents(cl.states[l.next], l.nextWeights, nextPrev, l.nextTime);
        l.fadeElapsed += std::abs(step);
    }

    if (index == 0) {
        vec3 d = RootDelta(cl.states[l.current], l.currentWeights, prev, l.time);
        if (l.next >= 0)
            d = glm::mix(d, RootDelta(cl.states[l.next], l.nextWeights, nextPrev, l.nextTime),
                         l.weight());
        MoveRoot(d);
    }
    if (!l.sourceExited) {
        CallHooks(index, l.current, l.time, &StateHook::OnStateUpdate);
        CallHooks(index, l.current, l.time, &StateHook::OnStateMove);
    }
    if (l.next >= 0) {
        CallHooks(index, l.next, l.nextTime, &StateHook::OnStateUpdate);
        CallHooks(index, l.next, l.nextTime, &StateHook::OnStateMove);
    }

    float from = prev;
    if (l.next >= 0 && l.fadeElapsed >= l.fadeDuration) {
        if (!l.sourceExited) CallHooks(index, l.current, l.time, &StateHook::OnStateExit);
        l.current = l.next;
        l.time = l.nextTime;
        l.currentWeights.swap(l.nextWeights);
        l.sourceExited = false;
        from = nextPrev;
        l.next = -1;
    }

    if (l.next < 0 && !l.hasRequest) {
        const StateTransition* fire = nullptr;
        for (int pass = 0; pass < 2 && !fire; ++pass)
            for (const StateTransition& t : cl.transitions) {
                if (pass == 0 ? (t.from != -1 || t.to == l.current) : t.from != l.current) continue;
                if (t.hasExitTime &&
                    !ExitTimeReached(cl.states[l.current], t.exitTime, from, l.time))
                    continue;
                if (!ConditionsHold(t)) continue;
                fire = &t;
                break;
            }
        if (fire) {
            ConsumeTriggers(*fire);
            Switch(index, {fire->to, fire->duration, 0});
        }
    }
    if (l.hasRequest) {
        l.hasRequest = false;
        Switch(index, l.request);
    }
    PoseBones(index);
}

bool Animator::ConditionsHold(const StateTransition& t) const {
    for (const TransitionCondition& c : t.conditions) {
        const ControllerParameter& p = run_->controller->parameters[c.parameter];
        // The parameter's own entry, found when the runtime was made (entries never move).
        const float number = params_[run_->paramSlots[c.parameter]].number;
        float v = 0;
        switch (p.type) {
            case ParameterType::Bool:
            case ParameterType::Trigger:
                v = number != 0 ? 1.0f : 0.0f;
                break;
            case ParameterType::Int:
                v = static_cast<float>(static_cast<int>(number));
                break;
            case ParameterType::Float:
                v = number;
                break;
        }
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If:
                ok = v != 0;
                break;
            case ConditionMode::IfNot:
                ok = v == 0;
                break;
            case ConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case ConditionMode::Less:
                ok = v < c.threshold;
                break;
            case ConditionMode::Equals:
                ok = v == c.threshold;
                break;
            case ConditionMode::NotEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::ConsumeTriggers(const StateTransition& t) {
    for (const TransitionCondition& c : t.conditions) {
        const ControllerParameter& p = run_->controller->parameters[c.parameter];
        if (p.type == ParameterType::Trigger && c.mode == ConditionMode::If)
            params_[run_->paramSlots[c.parameter]].number = 0;
    }
}

void Animator::FireEvents(const ControllerState& s, const std::vector<float>& weights, float from,
                          float to) {
    if (s.leaves.empty() || !(to > from)) return;
    // A blend tree's events come from its heaviest clip alone: one footstep, not one per clip.
    size_t heaviest = 0;
    for (size_t i = 1; i < s.leaves.size(); ++i)
        if (weights[i] > weights[heaviest]) heaviest = i;
    const AnimationClip& clip = *s.leaves[heaviest];
    if (clip.events.empty()) return;
    std::vector<Ref<Component>>& receivers = receivers_;
    receivers.clear();
    auto call = [&](const AnimationEvent& e) {
        if (receivers.empty())
            for (auto& c : gameObject().components()) receivers.emplace_back(c.get());
        for (auto& r : receivers)
            if (Component* c = r.get()) CallOperation(*c, e.function, e.arg);
    };
    for (const AnimationEvent& e : clip.events) {
        if (!s.loop) {
            if (e.time >= from && e.time < to) call(e);
            continue;
        }
        // Once per pass crossed; a huge step fires a few passes at most.
        float k = std::max(0.0f, std::ceil(from - e.time));
        for (int n = 0; n < 4 && e.time + k < to; ++n, ++k)
            if (e.time + k >= from) call(e);
    }
}

void Animator::CallHooks(int index, int state, float time,
                         void (StateHook::*fn)(Animator&, const AnimatorStateInfo&)) {
    const LayerRun& l = run_->layers[index];
    if (l.hooks[state].empty()) return;
    const ControllerState& s = run_->controller->layers[index].states[state];
    const AnimatorStateInfo info{s.name, time, StateLength(index, state), index};
    for (auto& h : l.hooks[state]) (h.get()->*fn)(*this, info);
}

void Animator::MoveRoot(vec3 localDelta) {
    // Into the object's heading: the clip's forward is the object's forward on the ground.
    vec3 f = transform().forward();
    f.y = 0;
    const quat heading =
        glm::dot(f, f) > 1e-8f ? math::LookRotation(glm::normalize(f)) : math::kIdentity;
    const vec3 d = heading * localDelta;
    deltaPosition_ = d;
    std::vector<IAnimatorMoveHandler*>& handlers = moveHandlers_;
    // Gathered again only when the object's components change: asking each component for the
    // interface every frame was a good part of a crowd's animation phase.
    if (const uint32_t v = gameObject().componentsVersion();
        !moveHandlersKnown_ || v != moveHandlersVersion_) {
        handlers.clear();
        gameObject().GetComponents(handlers);
        moveHandlerComponents_.clear();
        for (IAnimatorMoveHandler* h : handlers)
            moveHandlerComponents_.push_back(dynamic_cast<Component*>(h));
        moveHandlersVersion_ = v;
        moveHandlersKnown_ = true;
    }
    bool handled = false;
    for (size_t i = 0; i < handlers.size(); ++i) {
        Component* c = moveHandlerComponents_[i];
        if (c && !c->isActiveAndEnabled()) continue;
        handlers[i]->OnAnimatorMove(d);
        handled = true;
    }
    if (!handled && applyRootMotion && d != vec3(0)) transform().Translate(d);
}

// Finds the layer's bones under the animator's object, remembering each one's rest rotation.
void Animator::BindBones(int index) {
    LayerRun& l = run_->layers[index];
    const std::vector<std::string>& names = run_->controller->layers[index].bones;
    l.missingBones = 0;
    for (auto& b : l.bones)
        if (!b.transform.get()) ++l.missingBones;
    if (l.missingBones == 0) return;
    walk_.assign(transform().children().rbegin(), transform().children().rend());
    while (!walk_.empty() && l.missingBones > 0) {
        Transform* t = walk_.back();
        walk_.pop_back();
        for (size_t b = 0; b < names.size(); ++b)
            if (!l.bones[b].transform.get() && t->gameObject().name == names[b]) {
                l.bones[b] = {Ref<Transform>(t, &t->gameObject()), t, t->localRotation(),
                              t->localPosition()};
                --l.missingBones;
                break;
            }
        walk_.insert(walk_.end(), t->children().rbegin(), t->children().rend());
    }
}

void Animator::PoseBones(int index) {
    LayerRun& l = run_->layers[index];
    const ControllerLayer& cl = run_->controller->layers[index];
    if (l.bones.empty()) return;
    const uint64_t releases = HandleTable::Releases();
    const bool allAlive = l.missingBones == 0 && l.aliveAt == releases;
    for (size_t b = 0; b < kBonesAhead && b < l.bones.size(); ++b) PrefetchBone(l.bones[b].raw);
    // A model without some bone (or one given later) is searched again twice a second at most.
    if (!allAlive) {
        if (l.rebindIn > 0) --l.rebindIn;
        if (l.rebindIn == 0) {
            BindBones(index);
            if (l.missingBones > 0) l.rebindIn = 30;
        }
    }
    Weigh(index, l.current, l.currentWeights);
    const ControllerState& cur = cl.states[l.current];
    const float curTime = PassTime(cur, l.time);
    const ControllerState* next = l.next >= 0 ? &cl.states[l.next] : nullptr;
    if (next) Weigh(index, l.next, l.nextWeights);
    const float nextTime = next ? PassTime(*next, l.nextTime) : 0.0f;
    const float w = l.weight();
    bool sawAll = true;
    for (size_t b = 0; b < l.bones.size(); ++b) {
        if (b + kBonesAhead < l.bones.size()) PrefetchBone(l.bones[b + kBonesAhead].raw);
        Transform* t = allAlive ? l.bones[b].raw : l.bones[b].transform.get();
        if (!t) {
            if (l.missingBones == 0) l.missingBones = 1, l.rebindIn = 1;  // destroyed meanwhile
            sawAll = false;
            continue;
        }
        // The base layer puts bones its state leaves alone at rest; a later layer keeps what the
        // layers below it posed.
        const quat base = index == 0 ? l.bones[b].rest : t->localRotation();
        quat q = BonePose(cur, l.currentWeights, static_cast<int>(b), curTime, base);
        if (next)
            q = math::Slerp(q, BonePose(*next, l.nextWeights, static_cast<int>(b), nextTime, base),
                            w);
        t->SetLocalRotation(q);
        if (!cl.bonesMove[b]) continue;
        const vec3 at = index == 0 ? l.bones[b].restPosition : t->localPosition();
        vec3 p = BonePosition(cur, l.currentWeights, static_cast<int>(b), curTime, at);
        if (next)
            p = glm::mix(p, BonePosition(*next, l.nextWeights, static_cast<int>(b), nextTime, at),
                         w);
        t->SetLocalPosition(p);
    }
    if (sawAll && l.missingBones == 0) l.aliveAt = releases;
}

Transform* Animator::GetBoneTransform(std::string_view bone) {
    auto it = bones_.find(std::string(bone));
    if (it != bones_.end()) {
        if (Transform* t = it->second.get();
            t && t->gameObject().name == bone && t->IsChildOf(&transform()))
            return t;
        bones_.erase(it);
    }
    std::vector<Transform*> stack(transform().children().rbegin(), transform().children().rend());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->gameObject().name == bone) {
            bones_.emplace(std::string(bone), Ref<Transform>(t, &t->gameObject()));
            return t;
        }
        stack.insert(stack.end(), t->children().rbegin(), t->children().rend());
    }
    return nullptr;
}

Animator::Param* Animator::Find(std::string_view name, Kind kind) {
    for (auto& p : params_)
        if (p.kind == kind && p.name == name) return &p;
    return nullptr;
}

const Animator::Param* Animator::Find(std::string_view name, Kind kind) const {
    for (auto& p : params_)
        if (p.kind == kind && p.name == name) return &p;
    return nullptr;
}

Animator::Param& Animator::Get(std::string_view name, Kind kind) {
    if (Param* p = Find(name, kind)) return *p;
    params_.push_back({std::string(name), kind, 0});
    return params_.back();
}

bool Animator::GetBool(std::string_view name) const {
    const Param* p = Find(name, Kind::Bool);
    return p && p->number != 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    Get(name, Kind::Bool).number = value ? 1.0f : 0.0f;
}

float Animator::GetFloat(std::string_view name) const {
    const Param* p = Find(name, Kind::Float);
    return p ? p->number : 0.0f;
}
void Animator::SetFloat(std::string_view name, float value) {
    Get(name, Kind::Float).number = value;
}

void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    Param& p = Get(name, Kind::Float);
    if (dampTime <= 0) {
        p.number = value;
        return;
    }
    // Critically damped approach: the gap shrinks by e^(-dt/damp) each step.
    p.number = value + (p.number - value) * std::exp(-deltaTime / dampTime);
}

int Animator::GetInteger(std::string_view name) const {
    const Param* p = Find(name, Kind::Int);
    return p ? static_cast<int>(p->number) : 0;
}
void Animator::SetInteger(std::string_view name, int value) {
    Get(name, Kind::Int).number = static_cast<float>(value);
}

void Animator::SetTrigger(std::string name) {
    Get(name, Kind::Trigger).number = 1;
}
void Animator::ResetTrigger(std::string name) {
    Get(name, Kind::Trigger).number = 0;
}
bool Animator::GetTrigger(std::string_view name) const {
    const Param* p = Find(name, Kind::Trigger);
    return p && p->number != 0;
}
bool Animator::ConsumeTrigger(std::string_view name) {
    Param* p = Find(name, Kind::Trigger);
    if (!p || p->number == 0) return false;
    p->number = 0;
    return true;
}
