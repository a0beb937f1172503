// Humanoid behaviour for scripted scenes: named action animations started by action marks and
// dialogue, hand IK and finger poses switched on for an action, the player's head turning toward
// the camera, and props attached to bones.
#pragma once

#include <string>

#include "game/core/update_optimizer.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class ActionTrigger;
class AnimationEventTriggers;
class Animator;
class Camera;
class FullBodyBipedIK;
class HandPoser;
class LookAtIK;
class Rigidbody;
class Transform;
class TransformPositionLerp;

class HumanoidBehavior : public Component {
  public:
    std::string CharacterName;         // shown as the speaker's name in dialogue
    Ref<ActionTrigger> DefaultAction;  // started when the character starts; optional
    std::string ActionPerforming;      // animator state of the action being performed
    Ref<ActionTrigger> CurrentTrigger;
    Ref<AnimationEventTriggers> AnimationTriggers;  // installed by the current trigger
    Ref<Animator> m_Animator;                       // found at start

    void Start() override;

    virtual void SetAction(std::string action, ActionTrigger* trigger);
    void StopAction();
    void SetDefaultState();
    // Bound to the action clips' animation events: forwarded to the current dispatcher.
    void ActionEvents(const std::string& str);
    // One heading-only step toward `t` at `timer` per second.
    void LookAt(Transform* t, float timer);

  private:
    Animator* animator();
};

// Hand IK targets and finger poses for the duration of an action.
class StateIK : public Component {
  public:
    bool Manual = true;     // false: on while active, off while not
    bool IsPlayer = false;  // find the full-body IK under the player when Body is empty
    Ref<FullBodyBipedIK> Body;
    bool EffectPostion = true;
    bool EffectRotation = false;
    Ref<Transform> RightHand, LeftHand;
    Ref<HandPoser> RightHandPoser, LeftHandPoser;
    Ref<Transform> RightHandPoseTransfrom, LeftHandPoseTransForm;

    vec3 DefaultPos{0};
    quat DefaultRot{math::kIdentity};

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetIk(bool status);
    void Reset();

  private:
    Ref<TransformPositionLerp> lerp_;
    bool lookedForLerp_ = false;
};

// Fades the head look-at in while the player stands with the camera well away from its facing
// (looking round at the camera), and out while it moves or the camera is in front. A look-at
// without a target of its own is given the camera.
class LookAtIKHandler : public Component, public IUpdateOptimizer {
  public:
    Ref<Camera> camera;
    float viewAngle = 150;  // degrees

    bool look = false;
    float w = 0;  // current look weight

    void Start() override;
    void OnEnable() override { AddUpdate(); }
    void OnDisable() override { RemoveUpdate(); }

    void AddUpdate() override;
    void RemoveUpdate() override;
    void TickUpdate() override;

  private:
    Ref<LookAtIK> ik_;
    Ref<Rigidbody> body_;
    bool registered_ = false;
};

// Attaches this object to a bone, placed by a reference pose.
class MakeBoneChild : public Component {
  public:
    bool IsPlayer = false;
    Ref<Animator> m_Animator;
    std::string BoneToFollow;
    Ref<Transform> PositionRef;

    void MakeChild();
};

// Takes the world pose of another transform as its local pose, every frame.
class FollowHead : public Component {
  public:
    Ref<Transform> ObjectToFollow;

    void Update() override;
};
