// IK weight ramps and bone following.
#include "game/scripting/lerp_value.h"

#include <algorithm>

#include "game/core/game_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ik/full_body_biped_ik.h"
#include "platform/ik/look_at_ik.h"

namespace {
// Ramps IK weights and keeps an object on a character's bone. The two SetWeight overloads let a
// single Ramp template drive both solver types, and each Lerp or Unlerp call starts a Ramp
// sequence of its own. TransformPositionLerp works by ticks instead: StartLerp sets the target
// state, and TickUpdate, registered with GameManager while the component is enabled, does the
// moving.
void SetWeight(LookAtIK& ik, float w) {
    ik.SetLookAtWeight(w);
}
void SetWeight(FullBodyBipedIK& ik, float w) {
    ik.SetIKPositionWeight(w);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// LerpValue

template <class Solver>
TimedSequence LerpValue::Ramp(Ref<Solver> solver, float from, float to) {
    // Time is added before the weight is written, so the first write is already one frame in. From
    // 0 to 1 over 0.5 s at 0.125 s a frame, the weights are 0.25, 0.5, 0.75 and 1. The clamp on t
    // makes a long last frame land on the end value.
    float timer = 0;
    while (timer < Duration) {
        timer += Time::deltaTime();
        const float t = Duration > 0 ? std::min(timer / Duration, 1.0f) : 1.0f;
        // Fetched anew each frame; the ramp simply ends if the solver has gone away.
        Solver* s = solver.get();
        if (!s) co_return;
        SetWeight(*s, math::Lerp(from, to, t));
        co_await NextFrame();
    }
    // A zero duration still lands on the end value.
    if (Duration <= 0)
        if (Solver* s = solver.get()) SetWeight(*s, to);
}

void LerpValue::Lerp(int start, int end) {
    if (!IK) {
        Log::Error("LerpValue '{}': no look-at IK to ramp", gameObject().path());
        return;
    }
    StartSequence(Ramp(IK, static_cast<float>(start), static_cast<float>(end)));
}

void LerpValue::Lerp(LookAtIK* ik) {
    if (ik) StartSequence(Ramp(Ref<LookAtIK>(ik), 0.0f, 1.0f));
}

void LerpValue::Lerp(FullBodyBipedIK* ik) {
    if (ik) StartSequence(Ramp(Ref<FullBodyBipedIK>(ik), 0.0f, 1.0f));
}

void LerpValue::Unlerp(LookAtIK* ik) {
    if (ik) StartSequence(Ramp(Ref<LookAtIK>(ik), 1.0f, 0.0f));
}

void LerpValue::Unlerp(FullBodyBipedIK* ik) {
    if (ik) StartSequence(Ramp(Ref<FullBodyBipedIK>(ik), 1.0f, 0.0f));
}

// ---------------------------------------------------------------------------------------------
// TransformPositionLerp

void TransformPositionLerp::StartLerp(bool value) {
    if (IsPlayer && !m_Animator)
        if (GameManager* g = GameManager::Instance()) m_Animator = g->Player;
    LerpPosition = value;
    Animator* a = m_Animator.get();
    if (MakeChild) {
        if (value) {
            // The old parent is remembered before the move, since StartLerp(false) puts the object
            // back under it.
            if (Transform* p = transform().parent())
                currentParent = Ref<Transform>(p, &p->gameObject());
            if (a) transform().SetParent(&a->transform(), true);
        } else if (Transform* p = currentParent.get()) {
            transform().SetParent(p, true);
        }
    }
    // Comes after the MakeChild block, so with both flags set the bone ends up as the parent.
    if (MakeChildOfBone && a)
        if (Transform* bone = a->GetBoneTransform(BoneToFollow)) transform().SetParent(bone, true);
    PositionLerpTimer = 0;
    speed = 0;
}

void TransformPositionLerp::AddUpdate() {
    // The flag keeps registration paired: repeated calls add this object to the tick list once.
    if (registered_) return;
    registered_ = true;
    GameManager::AddTick(this);
}

void TransformPositionLerp::RemoveUpdate() {
    if (!registered_) return;
    registered_ = false;
    GameManager::RemoveTick(this);
}

void TransformPositionLerp::TickUpdate() {
    Animator* a = m_Animator.get();
    if (!a || !LerpPosition) return;
    const float dt = Time::deltaTime();
    PositionLerpTimer += dt;
    // The pull rate climbs from 0 to 1000 over the first second, then holds. Multiplied by the
    // frame time and clamped, it becomes the share of the gap closed this frame: at 0.02 s a frame
    // the first ticks close 0.4, then 0.8, then all of it.
    if (PositionLerpTimer < 100) speed = math::Lerp(0, 1000, std::min(PositionLerpTimer, 1.0f));
    Transform* bone = a->GetBoneTransform(BoneToFollow);
    if (!bone) return;
    // The offset is turned by the rotation the object has now; this tick's rotation is written
    // only below.
    const vec3 target = bone->position() + transform().rotation() * PositionOffset;
    transform().SetPosition(
        math::Lerp(transform().position(), target, std::clamp(dt * speed, 0.0f, 1.0f)));
    // The turn comes from the animator's own transform and not from the bone, so the prop follows
    // the bone's position but not its twisting.
    transform().SetRotation(a->transform().rotation() * math::Euler(RotationOffset));
}
