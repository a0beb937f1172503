// Scripted action marks.
#include "game/scripting/action_trigger.h"

#include <algorithm>

#include "game/character/humanoid_behavior.h"
#include "game/core/game_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

// Starts a named action on a humanoid and, if a mark is set, moves the body onto it over the
// following ticks. SetAction resets the placement state, finds the humanoid and registers for
// ticks; TickUpdate then moves the body until the time is up, or until the humanoid or mark is
// gone, and unregisters. Without a humanoid nothing starts and OnActionStart stays silent.
void ActionTrigger::SetAction() {
    timer = 0;
    PositionSet = false;
    if (IsPlayer && !Behavior) {
        GameManager* g = GameManager::Instance();
        if (Animator* p = g ? g->Player.get() : nullptr)
            Behavior = Ref<HumanoidBehavior>(p->GetComponent<HumanoidBehavior>());
    }
    HumanoidBehavior* b = Behavior.get();
    if (!b) {
        Log::Error("ActionTrigger '{}': no humanoid to perform '{}' (set Behavior, or IsPlayer)",
                   gameObject().path(), ActionToPerform);
        return;
    }
    b->SetAction(ActionToPerform, this);
    if (AnimationEvents) b->AnimationTriggers = AnimationEvents;
    if (StateIK* ik = Ik.get()) ik->SetIk(true);
    if (TeleportPosition) AddUpdate();
    OnActionStart.Invoke();
}

void ActionTrigger::StopAction() {
    if (HumanoidBehavior* b = Behavior.get()) b->StopAction();
    if (StateIK* ik = Ik.get()) ik->SetIk(false);
    OnActionStop.Invoke();
}

void ActionTrigger::AddUpdate() {
    // The flag keeps one registration per trigger, so a SetAction repeated during placement just
    // restarts the timer.
    if (registered_) return;
    registered_ = true;
    GameManager::AddTick(this);
}

void ActionTrigger::RemoveUpdate() {
    if (!registered_) return;
    registered_ = false;
    GameManager::RemoveTick(this);
}

void ActionTrigger::TickUpdate() {
    if (PositionSet) return;
    HumanoidBehavior* b = Behavior.get();
    Transform* mark = TeleportPosition.get();
    if (!b || !mark) {
        PositionSet = true;
        RemoveUpdate();
        return;
    }
    Transform& body = b->transform();
    const float dt = Time::deltaTime();
    if (!Lerp) {
        body.SetPositionAndRotation(mark->position(), mark->rotation());
    } else {
        // A share of the remaining way, so the glide slows near the mark: LerpSpeed 2 and a 0.02 s
        // tick give 0.04. The cap at 1 stops a long tick from overshooting.
        const float f = std::min(dt * LerpSpeed, 1.0f);
        body.SetPositionAndRotation(math::Lerp(body.position(), mark->position(), f),
                                    math::Slerp(body.rotation(), mark->rotation(), f));
    }
    timer += dt;
    if (timer >= (Lerp ? PositionLerpTimer : PositionSetTimer)) {
        PositionSet = true;
        RemoveUpdate();
    }
}
