// The chase range's frame: the player near home makes the player the target, else home is.
#include "game/weapons/ai_chase_range.h"

#include "game/weapons/ai_controller.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

void AIChaseRange::Start() {
    ai_ = Ref<AIController>(GetComponent<AIController>());
    if (!ai_) Log::Error("AIChaseRange on '{}' has no AIController beside it", gameObject().name);
    home_ = Home;
    if (!home_) {
        // A marker left where the AI stood, outside its own tree so it stays put.
        SceneObject& mark = world().CreateObject(gameObject().name + " Home", gameObject().scene());
        mark.transform().SetPosition(transform().position());
        home_ = Ref<Transform>(&mark.transform(), &mark);
    }
    // Before the AI's first step: it must not set off for a player who is far away.
    Update();
}

void AIChaseRange::Update() {
    AIController* ai = ai_.get();
    Transform* home = home_.get();
    if (!ai || !ai->Init || !home) return;
    Transform* player = ai->Player.get();
    const bool near = player && glm::length(player->position() - home->position()) < Range;
    if (near) {
        if (!ai->TargetisPlayer()) ai->SetTargetPlayer();
        return;
    }
    // Back home it stands with no target (an AI at its target swings at it every WaitTime);
    // the switch waits for a frame without an attack pulse, which would otherwise stay held.
    const bool atHome =
        glm::length(transform().position() - home->position()) <= ai->StoppingDistance + 0.5f;
    if (atHome) {
        if (ai->target && !ai->CanAttack) ai->SetTarget(nullptr);
    } else if (ai->target.get() != home) {
        ai->SetTarget(home);
    }
}
