// Small state hooks that let animator controller assets drive gameplay flags and motion from their
// states, and CrossFadeAnimation, which lets scene events start a state by name.
#pragma once

#include <string>

#include "game/character/min_max.h"
#include "platform/animation/animation_curve.h"
#include "platform/animation/state_hook.h"
#include "platform/core/component.h"
#include "platform/physics/physics.h"

class Animator;
class Transform;

// Sets a bool on entry, every update and on exit.
class m_AnimatorSetBool : public StateHook {
  public:
    std::string BoolString = "StickToGround";
    bool BoolEnterValue = false;
    bool BoolUpdate = false;
    bool BoolExitValue = false;

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state) override;
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state) override;
    void OnStateExit(Animator& animator, const AnimatorStateInfo& state) override;
};

// Clears a bool when its state is left; something else sets it.
class m_AnimatorExitBool : public StateHook {
  public:
    std::string BoolString;

    void OnStateExit(Animator& animator, const AnimatorStateInfo& state) override;
};

// Pushes the body during part of a state, like the attack hook's push without the attack.
class m_Animator_Force : public StateHook {
  public:
    MinMax Range{0, 1};
    ForceMode m_ForceMode = ForceMode::Force;
    vec3 Direction{0};  // in the body's local frame; its length is the force

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state) override;
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state) override;

  private:
    Ref<Rigidbody> body_;
};

// What AnimatorRotateToTarget turns: an AI character and the player it fights. The AI controller
// implements it with its own transform and its `Player`.
class ITurnTowardPlayer {
  public:
    virtual ~ITurnTowardPlayer() = default;
    virtual Transform* TurningTransform() = 0;
    virtual Transform* PlayerTarget() = 0;
};

// Turns an AI character toward its player while in the state, shaped by a curve over normalized
// time (where the curve is 0 the AI holds its heading).
class AnimatorRotateToTarget : public StateHook {
  public:
    float RotationSpeed = 5;
    AnimationCurve Curve = AnimationCurve::Constant(1);

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state) override;
    void OnStateMove(Animator& animator, const AnimatorStateInfo& state) override;

  private:
    ITurnTowardPlayer* ai_ = nullptr;
    Ref<Component> aiComponent_;  // keeps ai_ honest once the AI is gone
};

// Starts an animator state by name from scene events.
class CrossFadeAnimation : public Component {
  public:
    Ref<Animator> anim;
    float delayTime = 0;  // cross-fade seconds

    void Start() override;
    void PlayString(const std::string& str);
};
