// Hit box tracking and the physics-step query.
#include "game/combat/hit_box.h"

#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"

// Finds who a melee volume touches and delivers the hit. While the box is not closed, each physics
// step refreshes its pose, collects overlapping colliders and climbs from each one to the nearest
// object carrying a live damage receiver. Start looks up the fighter's own receiver the same way,
// so that the query can pass over it. The start and stop calls open and close the box; the query
// moves it between Open and Colliding.
IDamageAble* FindDamageAble(SceneObject& o, Component** carrier) {
    for (Transform* t = &o.transform(); t; t = t->parent())
        for (auto& c : t->gameObject().components())
            if (c->alive())
                if (auto* d = dynamic_cast<IDamageAble*>(c.get())) {
                    if (carrier) *carrier = c.get();
                    return d;
                }
    return nullptr;
}

void HitBox::Start() {
    Initialized();
    found_.reserve(16);
}

void HitBox::Initialized() {
    Track();
    // The present radius becomes the one ResetRadius restores, so calling this after growth from 1
    // to 1.5 makes 1.5 the new default.
    DefaulRadius = Sphereradius;
    Component* carrier = nullptr;
    IDamageAble* own = FindDamageAble(gameObject(), &carrier);
    ownHurtBox_ = Ref<IDamageAble>(own, carrier);
}

void HitBox::Volume(vec3& center, quat& rotation) const {
    const Transform& t = transform();
    center = t.position() + t.forward() * BoxPosition.z + t.up() * BoxPosition.y +
             t.right() * BoxPosition.x;
    rotation = t.rotation() * math::Euler(BoxRotation);
}

void HitBox::Track() {
    Volume(center_, rotation_);
}

void HitBox::DrawDebug(unsigned layers, DebugLines& out) const {
    if (!(layers & kDebugHitBoxes) && !Debuging) return;
    const Color c = _state == ColliderState::Colliding ? collidingColor
                    : _state == ColliderState::Open    ? collisionOpenColor
                                                       : inactiveColor;
    // The sphere sits on the transform itself and ignores BoxPosition, just as in the query.
    if (useSphere) {
        out.Sphere(transform().position(), Sphereradius, c);
        return;
    }
    vec3 center;
    quat rotation;
    Volume(center, rotation);
    out.Box(center, rotation, BoxSize, c);
}

void HitBox::FixedUpdate() {
    HitBoxUpdate();
}

void HitBox::HitBoxUpdate() {
    if (_state == ColliderState::Closed) return;
    Track();
    if (useSphere)
        Physics::OverlapSphere(transform().position(), Sphereradius, found_, mask);
    else
        Physics::OverlapBox(center_, BoxSize, found_, rotation_, mask);
    if (found_.empty()) {
        _state = ColliderState::Open;
        return;
    }
    const IDamageAble* own = ownHurtBox_.get();
    for (Collider* c : found_) {
        // A receiver may destroy or disable things while it takes a hit.
        if (!c->alive()) continue;
        // Set before the receiver is looked up, so touching a plain wall also counts as Colliding.
        _state = ColliderState::Colliding;
        IDamageAble* receiver = FindDamageAble(c->gameObject());
        if (!receiver || receiver == own) continue;
        // The one record is reused and its point overwritten for the next victim, so a receiver
        // that needs it later must keep a copy.
        hitData.HitPoint = Physics::ClosestPoint(*c, transform().position());
        receiver->Damage(hitData);
        // The hit may have destroyed this box, so the loop stops before using its members again.
        if (!alive()) return;
    }
}
