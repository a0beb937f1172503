// Touch on 3D objects.
#include "platform/camera/scene_pointer.h"

#include "platform/physics/physics.h"
#include "platform/render/camera.h"

// Casts a ray from the main camera through a screen point and returns the object owning the first
// collider hit within maxDistance, or null when there is no main camera or nothing is hit.
SceneObject* ScenePointer::ObjectUnder(vec2 screen) {
    Camera* camera = Camera::main();
    if (!camera) return nullptr;
    const Application& app = camera->world().application();
    vec3 origin, direction;
    camera->ScreenPointToRay(
        screen, {static_cast<float>(app.screenWidth), static_cast<float>(app.screenHeight)}, origin,
        direction);
    RaycastHit hit;
    // Every layer bit is set except bit 2, the ignored layer.
    const int mask = ~(1 << kIgnoreRaycastLayer);
    if (!Physics::Raycast(origin, direction, hit, maxDistance, mask,
                          QueryTriggerInteraction::Collide))
        return nullptr;
    return hit.collider ? &hit.collider->gameObject() : nullptr;
}
