// Humanoid actions, IK switches and bone props.
#include "game/character/humanoid_behavior.h"

#include <algorithm>
#include <cmath>

#include "game/character/as_methods.h"
#include "game/core/game_manager.h"
#include "game/scripting/action_trigger.h"
#include "game/scripting/animation_event_triggers.h"
#include "game/scripting/lerp_value.h"
#include "platform/animation/animator.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ik/full_body_biped_ik.h"
#include "platform/ik/hand_poser.h"
#include "platform/ik/look_at_ik.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace {
// Plays named actions on a character's animator, switches hand IK and finger poses, fades a head
// look by the camera's angle, and places props on bones. An action raises the animator's "Action"
// bool and stopping lowers it. StateIK is driven by its enable callbacks or, when Manual, by
// direct calls; the look handler does its work in ticks it receives from the GameManager while
// registered. The player is reached through the GameManager, which may give null, so each user
// tests the result.
Animator* PlayerAnimator() {
    GameManager* g = GameManager::Instance();
    return g ? g->Player.get() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// HumanoidBehavior

Animator* HumanoidBehavior::animator() {
    // Searches again whenever the cached reference is empty, so an action set before Start still
    // reaches the animator. Callers must handle null.
    if (!m_Animator) m_Animator = Ref<Animator>(GetComponent<Animator>());
    return m_Animator.get();
}

void HumanoidBehavior::Start() {
    m_Animator = Ref<Animator>(GetComponent<Animator>());
    SetDefaultState();
}

void HumanoidBehavior::SetAction(std::string action, ActionTrigger* trigger) {
    // The parameter is moved from here, so the fade below has to read the member.
    ActionPerforming = std::move(action);
    CurrentTrigger = Ref<ActionTrigger>(trigger);
    if (Animator* a = animator()) {
        a->CrossFadeInFixedTime(ActionPerforming, 0.1f);
        a->SetBool("Action", true);
    }
}

// ActionPerforming and CurrentTrigger are left as they were, so after a stop they still name the
// last action.
void HumanoidBehavior::StopAction() {
    if (Animator* a = animator()) {
        a->SetBool("Action", false);
        a->CrossFadeInFixedTime("None", 0.1f);
    }
}

void HumanoidBehavior::SetDefaultState() {
    if (ActionTrigger* t = DefaultAction.get()) t->SetAction();
}

void HumanoidBehavior::ActionEvents(const std::string& str) {
    if (AnimationEventTriggers* d = AnimationTriggers.get()) d->EventTrigger(str);
}

void HumanoidBehavior::LookAt(Transform* t, float timer) {
    if (!t) return;
    const quat goal =
        ASMethods::Heading(math::LookRotation(t->position() - transform().position()));
    // The step is a share of the angle still left, so the turn slows as it nears the goal: `timer`
    // 5 in a 0.02 s frame covers 10% of it. The clamp makes a long frame end on the goal instead
    // of past it.
    const float f = std::clamp(Time::deltaTime() * timer, 0.0f, 1.0f);
    transform().SetRotation(math::Slerp(transform().rotation(), goal, f));
}

// ---------------------------------------------------------------------------------------------
// StateIK

void StateIK::Awake() {
    // Captured once; Reset returns the object to this pose however far it has moved since.
    DefaultPos = transform().position();
    DefaultRot = transform().rotation();
}

void StateIK::OnEnable() {
    if (!Manual) SetIk(true);
}

void StateIK::OnDisable() {
    if (!Manual) SetIk(false);
}

void StateIK::SetIk(bool status) {
    // The flag, not the reference, records the search, so an object without a lerp is not searched
    // again on each switch.
    if (!lookedForLerp_) {
        lookedForLerp_ = true;
        lerp_ = Ref<TransformPositionLerp>(GetComponent<TransformPositionLerp>());
    }
    // A Body set in the scene data wins; while it is empty, the player is searched again on each
    // call.
    if (IsPlayer && !Body)
        if (Animator* p = PlayerAnimator())
            Body = Ref<FullBodyBipedIK>(p->GetComponentInChildren<FullBodyBipedIK>(true));
    const float weight = status ? 1.0f : 0.0f;
    if (TransformPositionLerp* l = lerp_.get()) l->StartLerp(status);
    FullBodyBipedIK* body = Body.get();
    // A hand without a target leaves its effector untouched. Switching off only zeroes the enabled
    // weights; the target stays assigned.
    auto drive = [&](const Ref<Transform>& target, IKEffector* effector) {
        if (!target || !effector) return;
        effector->target = target;
        if (EffectPostion) effector->positionWeight = weight;
        if (EffectRotation) effector->rotationWeight = weight;
    };
    drive(LeftHand, body ? &body->leftHandEffector : nullptr);
    drive(RightHand, body ? &body->rightHandEffector : nullptr);
    // Unlike the effector's target, the pose root is cleared on switching off.
    auto pose = [&](const Ref<HandPoser>& poser, const Ref<Transform>& root) {
        HandPoser* p = poser.get();
        if (!p) return;
        p->poseRoot = status ? root : Ref<Transform>();
        p->SetEnabled(status);
    };
    pose(RightHandPoser, RightHandPoseTransfrom);
    pose(LeftHandPoser, LeftHandPoseTransForm);
}

void StateIK::Reset() {
    SetIk(false);
    transform().SetPositionAndRotation(DefaultPos, DefaultRot);
}

// ---------------------------------------------------------------------------------------------
// LookAtIKHandler

void LookAtIKHandler::Start() {
    ik_ = Ref<LookAtIK>(GetComponent<LookAtIK>());
    // A look-at given no target of its own looks at the camera it turns toward.
    if (LookAtIK* ik = ik_.get(); ik && !ik->target) {
        Camera* cam = camera.get() ? camera.get() : Camera::main();
        if (cam) ik->target = Ref<Transform>(&cam->transform(), &cam->gameObject());
    }
    // The rigidbody may sit on the animator's object or above it; without one, the movement test
    // in TickUpdate is skipped.
    if (Animator* p = PlayerAnimator()) {
        Rigidbody* rb = p->GetComponent<Rigidbody>();
        if (!rb) rb = p->GetComponentInParent<Rigidbody>();
        body_ = Ref<Rigidbody>(rb);
    }
}

void LookAtIKHandler::AddUpdate() {
    // Keeps adds and removes paired, so repeated calls cannot register this object twice.
    if (registered_) return;
    registered_ = true;
    GameManager::AddTick(this);
}

void LookAtIKHandler::RemoveUpdate() {
    if (!registered_) return;
    registered_ = false;
    GameManager::RemoveTick(this);
}

void LookAtIKHandler::TickUpdate() {
    Camera* cam = camera.get();
    if (!cam) cam = Camera::main();
    if (!cam) return;
    const vec3 toCamera = cam->transform().position() - transform().position();
    const float len = glm::length(toCamera);
    // With the camera at this very position there is no direction to normalize; using forward
    // gives angle 0, which counts as in front.
    const vec3 dir = len > 1e-6f ? toCamera / len : transform().forward();
    // Rounding can push the dot product just past 1, where acos would return NaN.
    const float cosAngle = std::clamp(glm::dot(transform().forward(), dir), -1.0f, 1.0f);
    const float angle = std::acos(cosAngle) * math::kRad2Deg;
    // viewAngle is the full cone, so half lies on either side of forward: at 150, a camera 60
    // degrees off is in front and one 90 degrees off turns the head.
    look = angle >= viewAngle * 0.5f;
    float target = look ? 1.0f : 0.0f;
    if (Rigidbody* rb = body_.get(); rb && glm::length(rb->velocity()) > 1.0f) {
        target = 0;
        look = false;
    }
    // A full fade takes half a second: a 0.02 s frame moves the weight by 0.04. The min and max
    // stop it exactly on the target.
    const float step = 2.0f * Time::deltaTime();
    w = w < target ? std::min(w + step, target) : std::max(w - step, target);
    if (LookAtIK* ik = ik_.get()) ik->SetLookAtWeight(w);
}

// ---------------------------------------------------------------------------------------------
// MakeBoneChild, FollowHead

void MakeBoneChild::MakeChild() {
    if (IsPlayer && !m_Animator) m_Animator = Ref<Animator>(PlayerAnimator());
    Animator* a = m_Animator.get();
    Transform* bone = a ? a->GetBoneTransform(BoneToFollow) : nullptr;
    if (!bone) return;
    transform().SetParent(bone, true);
    // The reference's world pose becomes the offset from the bone, so this has to follow the
    // parenting. Without a reference only the parent changes.
    if (Transform* ref = PositionRef.get()) {
        transform().SetLocalPosition(ref->position());
        transform().SetLocalRotation(ref->rotation());
    }
}

// The two objects coincide in the world only if this one's parent adds no transform of its own.
void FollowHead::Update() {
    if (Transform* t = ObjectToFollow.get()) {
        transform().SetLocalPosition(t->position());
        transform().SetLocalRotation(t->rotation());
    }
}
