// The axe's spin, its impacts and its cuts; the floating pick-up; the enemies' cut volumes.
#include "game/weapons/weapon_axe.h"

#include <cmath>

#include "game/combat/character_health.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

BoxCollider* WeaponAxe::Box() const {
    return GetComponent<BoxCollider>();
}

void WeaponAxe::Update() {
    if (activated) transform().Rotate({0, 0, rotationSpeed * Time::deltaTime()});
}

void WeaponAxe::OnCollisionEnter(Collider& other) {
    Rigidbody* rb = GetComponent<Rigidbody>();
    BoxCollider* box = Box();
    if (other.gameObject().CompareTag("Player")) {
        // It drops against the ape instead of sticking in it, and is a trigger from then on.
        if (rb) {
            rb->Sleep();
            rb->collisionDetectionMode = CollisionDetectionMode::ContinuousSpeculative;
        }
        if (box) box->isTrigger = enabled();
        activated = false;
        return;
    }
    // It stays where it bit, at the pose of the impact.
    activated = false;
    if (rb) {
        rb->Sleep();
        rb->collisionDetectionMode = CollisionDetectionMode::ContinuousSpeculative;
        rb->isKinematic = true;
    }
    if (box) box->isTrigger = false;
}

void WeaponAxe::OnTriggerEnter(Collider& other) {
    SceneObject& o = other.gameObject();
    if (!o.CompareTag("AI")) return;
    if (auto* target = o.GetComponent<Idamge>()) target->AiHealth(-kCutDamage);
}

void AxeMoving::Start() {
    _startPosition = transform().position();
}

void AxeMoving::Update() {
    transform().SetPosition(_startPosition + vec3(0, std::sin(Time::time()) * FloatStrength, 0));
}

void AxeTarget::AiHealth(float a) {
    CharacterHealth* h = Health.get();
    if (!h) h = GetComponentInParent<CharacterHealth>();
    if (!h || h->IsDead) return;
    // The cut that takes the last of the health fells the enemy as the last punch would;
    // the others only lower health and bar.
    if (a < 0 && h->currentHealth > 0 && h->currentHealth + a <= 0)
        h->HealthLose(-a);
    else
        h->AiHealth(a);
}
