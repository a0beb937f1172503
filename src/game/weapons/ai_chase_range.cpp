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
}

void AIChaseRange::Update() {
    AIController* ai = ai_.get();
    Transform* home = home_.get();
    if (!ai || !ai->Init || !home) return;
    Transform* player = ai->Player.get();
    const bool near = player && glm::length(player->position() - home->position()) < Range;
    if (near && !ai->TargetisPlayer())
        ai->SetTargetPlayer();
    else if (!near && ai->target.get() != home)
        ai->SetTarget(home);
}
