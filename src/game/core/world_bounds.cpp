// The world's floor.
#include "game/core/world_bounds.h"

#include "game/core/activity.h"
#include "game/core/activity_manager.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

// Checks the object tagged Player every frame and, once it is below MinHeight, moves it to the
// current activity's start position and rotation. Without a manager, activity or start transform
// it uses (0, 1, 0) and keeps the player's facing.
void WorldBounds::Update() {
    SceneObject* player = world().FindWithTag("Player");
    if (!player || player->transform().position().y >= MinHeight) return;
    vec3 start{0, 1, 0};
    quat facing = player->transform().rotation();
    const ActivityManager* m = ActivityManager::Instance();
    const Activity* a = m ? m->currentActivity.get() : nullptr;
    if (const Transform* init = a ? a->PlayerInitPosition.get() : nullptr) {
        start = init->position();
        facing = init->rotation();
    }
    player->transform().SetPositionAndRotation(start, facing);
    // Without this the player would arrive still carrying the speed of the fall.
    if (auto* body = player->GetComponent<Rigidbody>()) body->SetVelocity(vec3{0});
    Log::Warn("'{}' fell out of the world; back at the start of {}", player->name,
              a ? a->gameObject().name : std::string("the level"));
}
