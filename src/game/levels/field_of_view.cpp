// The tank's sight test.
#include "game/levels/field_of_view.h"

#include <cmath>

#include "game/levels/tank.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"

// Each frame a sphere query is narrowed to what is in sight, first by the cone and then by a ray
// for obstacles. Survivors go into visibleTargets and each one calls the gun, collider by
// collider. Both lists keep their storage between searches.
void FieldOfView::Awake() {
    found_.reserve(8);
    visibleTargets.reserve(4);
}

void FieldOfView::Update() {
    FindVisibleTargets();
}

void FieldOfView::FindVisibleTargets() {
    visibleTargets.clear();
    const Transform& self = transform();
    const vec3 from = self.position();
    Physics::OverlapSphere(from, viewRadius, found_, targetMask);
    for (Collider* c : found_) {
        if (!c->alive()) continue;
        Transform& target = c->transform();
        const vec3 to = target.position() - from;
        const float distance = glm::length(to);
        if (distance < 1e-4f) continue;  // standing on the sight itself: no direction to look in
        const vec3 dir = to / distance;
        // Rounding can lift the dot product just past 1, where acos gives NaN, and NaN would slip
        // through the cone test below.
        const float angle =
            glm::degrees(std::acos(std::clamp(glm::dot(self.forward(), dir), -1.0f, 1.0f)));
        // Half the full width: a viewAngle of 90 keeps targets less than 45 degrees off the
        // forward axis.
        if (angle >= viewAngle * 0.5f) continue;
        RaycastHit hit;
        if (Physics::Raycast(from, dir, hit, distance, obstacleMask,
                             QueryTriggerInteraction::Ignore))
            continue;
        visibleTargets.push_back(&target);
        tank* gun = gun_.get();
        if (!gun) {
            gun = GetComponentInChildren<tank>();
            gun_ = Ref<tank>(gun, gun);
        }
        if (gun) gun->TankShoot();
    }
}
