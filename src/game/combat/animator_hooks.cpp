// The small animator state hooks and CrossFadeAnimation.
#include "game/combat/animator_hooks.h"

#include <algorithm>

#include "game/character/as_methods.h"
#include "game/combat/attack_hook.h"
#include "platform/animation/animator.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

// Lets animator states write bools, push a body or turn an AI character, and lets a component fade
// to a state by name. The push and turn hooks look up their target on entry and keep it for later
// callbacks, so those do nothing until an entry has found one.
void m_AnimatorSetBool::OnStateEnter(Animator& animator, const AnimatorStateInfo&) {
    animator.SetBool(BoolString, BoolEnterValue);
}
// Written on every update, so a value set elsewhere during the state is overwritten.
void m_AnimatorSetBool::OnStateUpdate(Animator& animator, const AnimatorStateInfo&) {
    animator.SetBool(BoolString, BoolUpdate);
}
void m_AnimatorSetBool::OnStateExit(Animator& animator, const AnimatorStateInfo&) {
    animator.SetBool(BoolString, BoolExitValue);
}

void m_AnimatorExitBool::OnStateExit(Animator& animator, const AnimatorStateInfo&) {
    animator.SetBool(BoolString, false);
}

// Searched from the animator upward, since the body may sit above the model.
void m_Animator_Force::OnStateEnter(Animator& animator, const AnimatorStateInfo&) {
    body_ = Ref<Rigidbody>(animator.GetComponentInParent<Rigidbody>());
}
void m_Animator_Force::OnStateUpdate(Animator&, const AnimatorStateInfo& state) {
    PushInRange(body_.get(), Range, state.normalizedTime, Direction, m_ForceMode);
}

void AnimatorRotateToTarget::OnStateEnter(Animator& animator, const AnimatorStateInfo&) {
    // Forgets the AI of an earlier entry, so a failed search leaves the hook idle.
    ai_ = nullptr;
    aiComponent_.reset();
    // The AI controller sits on the body; the animator may be on its model below it.
    for (Transform* t = &animator.transform(); t && !ai_; t = t->parent())
        for (auto& c : t->gameObject().components())
            if (auto* ai = dynamic_cast<ITurnTowardPlayer*>(c.get()); ai && c->alive()) {
                // The break leaves only the component loop; setting ai_ also ends the climb, so
                // the nearest match wins.
                ai_ = ai;
                aiComponent_ = Ref<Component>(c.get());
                break;
            }
}

void AnimatorRotateToTarget::OnStateMove(Animator&, const AnimatorStateInfo& state) {
    if (!aiComponent_) return;  // not an AI character, or its AI is gone
    Transform* self = ai_->TurningTransform();
    Transform* player = ai_->PlayerTarget();
    if (!self || !player) return;
    const vec3 direction = player->position() - self->position();
    // Closer than about 1e-6 units there is no usable direction to normalize.
    if (glm::dot(direction, direction) < 1e-12f) return;
    const quat goal = ASMethods::Heading(math::LookRotation(glm::normalize(direction)));
    // At speed 5 with the curve at 1, a 0.02 s frame turns a tenth of the remaining angle. The cap
    // stops a long frame from overshooting.
    const float factor =
        std::min(1.0f, Time::deltaTime() * RotationSpeed * Curve.Evaluate(state.normalizedTime));
    // A curve at or below 0 holds the heading.
    if (factor <= 0) return;
    self->SetRotation(math::Slerp(self->rotation(), goal, factor));
}

void CrossFadeAnimation::Start() {
    // The object's own animator; one set in the scene data stays when the object has none.
    if (Animator* a = GetComponent<Animator>()) anim = Ref<Animator>(a);
}

void CrossFadeAnimation::PlayString(const std::string& str) {
    if (Animator* a = anim.get()) a->CrossFadeInFixedTime(str, delayTime);
}
