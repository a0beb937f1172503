// The animator: a parameter block (bool, float, integer and trigger parameters by name, the shared
// gameplay state that locomotion, combat and health read and write) and, with a controller asset,
// the state machine that plays it: states and their normalized time, transitions on parameters and
// exit times, cross-fades, playback speed, animation events, root motion, state hooks and the
// pose of humanoid bones (named child transforms).
//
// The AnimatorSystem advances every enabled animator in the frame's animation phase by the scaled
// step times `speed`.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/animation/state_hook.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class Transform;

// Components on the animator's object that take the root motion themselves (a character
// controller moving with collisions). `deltaPosition` is this frame's travel in world space.
class IAnimatorMoveHandler {
  public:
    virtual ~IAnimatorMoveHandler() = default;
    virtual void OnAnimatorMove(vec3 deltaPosition) = 0;
};

class Animator : public Component {
  public:
    Animator();
    // A copy keeps the parameters, settings and controller and starts in the default states.
    Animator(const Animator& o);
    ~Animator() override;

    void OnEnable() override;
    void Prefetch() const override;

    bool GetBool(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    // Moves toward `value` with the given damping time (seconds to get most of the way there).
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    int GetInteger(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    // A trigger stays set until a transition consumes it or it is reset.
    void SetTrigger(std::string name);
    void ResetTrigger(std::string name);
    bool GetTrigger(std::string_view name) const;
    // Reads and clears a trigger, as a transition that fires on it does.
    bool ConsumeTrigger(std::string_view name);

    // The controller; setting one starts every layer in its default state (on the next advance).
    const AnimatorControllerRef& GetController() const { return controller; }
    void SetController(AnimatorControllerRef c);

    // Layer 0 unless told. During a cross-fade the current state is the one faded from.
    std::string_view GetCurrentStateName(int layer = 0) const;
    bool IsName(std::string_view state, int layer = 0) const;
    float normalizedTime(int layer = 0) const;  // counts passes: 1.25 is a quarter into the 2nd
    bool IsInTransition(int layer = 0) const;
    std::string_view GetNextStateName(int layer = 0) const;  // "" when not cross-fading
    float transitionWeight(int layer = 0) const;  // of the next state, 0..1 over the fade

    // A layer argument of kAnyLayer plays the state on the first layer (from the base up) that
    // has it, so a controller can keep, say, a monster's light flinches on a layer above its
    // blows.
    static constexpr int kAnyLayer = -1;
    // Starts `state` at once from `normalizedTime`; unknown names are logged and ignored.
    void Play(std::string state);
    void Play(std::string_view state, int layer, float normalizedTime = 0);
    // Fades to `state` over `normalizedDuration` of the current state's length.
    void CrossFade(std::string_view state, float normalizedDuration, int layer = kAnyLayer);
    void CrossFadeInFixedTime(std::string_view state, float seconds, int layer = kAnyLayer);

    // A named transform under the animator's object (any depth); nullptr when there is none.
    Transform* GetBoneTransform(std::string_view bone);
    // The root motion of the last advance, in world space.
    vec3 deltaPosition() const { return deltaPosition_; }

    // Runs the animator for `dt` scaled seconds (the system calls it once per frame).
    void Advance(float dt);

    // A timeline's animation track poses the bones from its clips over whatever the controller
    // posed (or without a controller): clip `slot` (0 or 1) at `seconds` into it with `weight`.
    // Weights under 1 in total leave the rest to the controller's pose. Set every evaluated
    // frame; ClearClipOverride gives the bones back.
    static constexpr int kOverrideSlots = 2;
    void SetClipOverride(int slot, std::shared_ptr<const AnimationClip> clip, float seconds,
                         float weight);
    void ClearClipOverride();
    bool HasClipOverride() const;

    float speed = 1;  // playback speed
    bool applyRootMotion = true;
    AnimatorControllerRef controller;

  private:
    enum class Kind { Bool, Float, Int, Trigger };
    struct Param {
        std::string name;
        Kind kind;
        float number = 0;  // bools and triggers hold 0 or 1, integers their value
    };
    struct Runtime;
    struct LayerRun;
    struct Override;
    struct Request {
        int state = -1;
        float seconds = 0;
        float normalizedTime = 0;
    };

    Param* Find(std::string_view name, Kind kind);
    const Param* Find(std::string_view name, Kind kind) const;
    Param& Get(std::string_view name, Kind kind);

    bool EnsureRuntime();
    const LayerRun* Layer(int layer) const;
    void AdvanceLayer(int index, float dt);
    void Switch(int index, const Request& r);
    bool ConditionsHold(const StateTransition& t) const;
    void ConsumeTriggers(const StateTransition& t);
    // The leaf weights of a state at the parameters' present values.
    void Weigh(int index, int state, std::vector<float>& out);
    float StateLength(int index, int state);
    void FireEvents(const ControllerState& s, const std::vector<float>& weights, float from,
                    float to);
    void CallHooks(int index, int state, float time,
                   void (StateHook::*fn)(Animator&, const AnimatorStateInfo&));
    void BindBones(int index);
    void PoseBones(int index);
    void MoveRoot(vec3 localDelta);
    void Queue(std::string_view state, int layer, float seconds, float normalizedTime);
    // The layer that plays `state` for a layer argument (kAnyLayer: the first that has it).
    int LayerFor(std::string_view state, int layer);
    void Perform(int index, const Request& r);
    void ApplyOverride();

    std::vector<Param> params_;  // a handful per character: a flat list beats a map
    std::unique_ptr<Runtime> run_;
    std::unique_ptr<Override> override_;
    bool advancing_ = false;
    vec3 deltaPosition_{0};
    std::unordered_map<std::string, Ref<Transform>> bones_;
    // Scratch lists kept between frames so the animation phase allocates nothing.
    std::vector<Ref<Component>> receivers_;
    std::vector<IAnimatorMoveHandler*> moveHandlers_;
    std::vector<Component*> moveHandlerComponents_;  // each handler as a component (or null)
    uint32_t moveHandlersVersion_ = 0;
    bool moveHandlersKnown_ = false;
    std::vector<Transform*> walk_;
    // Where the last advance's records lie (the runtime, the layers, their bone lists, the
    // parameters), remembered for Prefetch: each is a load through the one before otherwise.
    WarmAddresses<8> warm_;
    void RememberWarm();
};
