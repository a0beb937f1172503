// Hit box tracking and the physics-step query.
#include "game/combat/hit_box.h"

#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"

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
    DefaulRadius = Sphereradius;
    Component* carrier = nullptr;
    IDamageAble* own = FindDamageAble(gameObject(), &carrier);
    ownHurtBox_ = Ref<IDamageAble>(own, carrier);
}

void HitBox::Track() {
    const Transform& t = transform();
    center_ = t.position() + t.forward() * BoxPosition.z + t.up() * BoxPosition.y +
              t.right() * BoxPosition.x;
    rotation_ = t.rotation() * math::Euler(BoxRotation);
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
        _state = ColliderState::Colliding;
        IDamageAble* receiver = FindDamageAble(c->gameObject());
        if (!receiver || receiver == own) continue;
        hitData.HitPoint = Physics::ClosestPoint(*c, transform().position());
        receiver->Damage(hitData);
        if (!alive()) return;
    }
}
