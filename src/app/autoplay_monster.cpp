// The bot's monster level: it walks at the lizard monster and punches until it falls, keeping
// at it while the monster answers with its own blows.
#include "app/autoplay.h"
#include "game/combat/character_health.h"
#include "game/core/activity.h"
#include "game/core/activity_manager.h"
#include "game/weapons/ai_controller.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"

AIController* AutoplayBot::NearestLevelEnemy(vec3 from) {
    std::vector<AIController*> all;
    world_.FindAll(all);
    const ActivityManager* activities = ActivityManager::Instance();
    const Activity* level = activities ? activities->currentActivity.get() : nullptr;
    AIController* nearest = nullptr;
    float best = INFINITY;
    for (AIController* ai : all) {
        const auto* h = ai->GetComponent<CharacterHealth>();
        if (!h || h->IsDead || h->currentHealth <= 0) continue;
        if (level && !ai->transform().IsChildOf(&level->transform())) continue;
        const float d = glm::length(ai->transform().position() - from);
        if (d < best) {
            best = d;
            nearest = ai;
        }
    }
    return nearest;
}

void AutoplayBot::PlayMonster(Turn& t) {
    SceneObject* monster = unit_.get();
    const CharacterHealth* health = monster ? monster->GetComponent<CharacterHealth>() : nullptr;
    if (!monster || !health || health->currentHealth <= 0) {
        AIController* next = NearestLevelEnemy(t.at);
        unit_ = next ? Ref<SceneObject>(&next->gameObject()) : Ref<SceneObject>();
        monster = unit_.get();
        if (monster) Log::Info("Autoplay: going for '{}'", monster->name);
    }
    if (!monster) {
        Release(t.in);
        return;
    }
    const vec3 body = monster->transform().position();
    if (WalkTo(t, body, 4.2f)) PunchAt(t, body);
}
