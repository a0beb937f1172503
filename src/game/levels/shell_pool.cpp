// Pooled copies of shells and effects.
#include "game/levels/shell_pool.h"

#include <algorithm>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_system.h"

// The earliest request stands. At time 10 a delay of 3 sets 13; a call at 11 with delay 5 leaves
// 13, while one with delay 0 brings it down to 11. A negative delay counts as 0.
void PooledObject::ReleaseAfter(float delay) {
    releaseAt_ = std::min(releaseAt_, static_cast<double>(Time::time()) + std::max(delay, 0.0f));
}

void PooledObject::Update() {
    if (releaseAt_ == kNever || Time::time() < releaseAt_) return;
    // Cleared before the copy goes back, or its next flight would find a time already past and end
    // at once.
    releaseAt_ = kNever;
    if (pool_)
        pool_->Return(gameObject());
    else
        world().Destroy(gameObject());
}

ObjectPool::~ObjectPool() {
    // Copies outliving their pool (a world torn down in any order) destroy themselves instead.
    for (const Ref<SceneObject>& r : all_)
        if (SceneObject* o = r.get())
            if (auto* p = o->GetComponent<PooledObject>()) p->pool_ = nullptr;
}

// Sets the template's size anew, since a reused copy may come back at another one, as a shrunken
// rubble chunk does.
SceneObject* ObjectPool::Spawn(SceneObject& original, vec3 position, quat rotation) {
    return Spawn(original, position, rotation, original.transform().localScale());
}

void ObjectPool::Serve(SceneObject& original) {
    if (original_.get() == &original) return;
    // A pool serves one template; a new one starts over.
    Clear();
    original_ = Ref<SceneObject>(&original, &original);
    all_.reserve(8);
    idle_.reserve(8);
}

// Enters the copy in all_ but not in idle_, so it counts as in use until the caller or Return puts
// it there.
SceneObject* ObjectPool::MakeCopy(SceneObject& original, vec3 position, quat rotation) {
    SceneObject* copy = original.world().Instantiate(original, position, rotation);
    if (!copy) return nullptr;
    auto* marker = copy->AddComponent<PooledObject>();
    marker->pool_ = this;
    all_.emplace_back(copy, copy);
    return copy;
}

void ObjectPool::Reserve(SceneObject& original, size_t count) {
    Serve(original);
    all_.reserve(count);
    idle_.reserve(count);
    // Copies idle before this call keep their places; only those added after this mark are
    // reversed below.
    const size_t from = idle_.size();
    // Counts copies in use as well: with 5 of them out and none idle, a count of 12 makes 7 more.
    while (all_.size() < count) {
        SceneObject* copy =
            MakeCopy(original, original.transform().position(), original.transform().rotation());
        if (!copy) return;
        copy->SetActive(false);  // a template kept active wakes its copies: they wait switched off
        std::vector<ParticleSystem*> effects;
        copy->GetComponentsInChildren(effects, true);
        for (ParticleSystem* ps : effects) ps->ReserveParticles(ps->ParticlesOfARun());
        std::vector<Collider*> colliders;
        copy->GetComponentsInChildren(colliders, true);
        if (PhysicsWorld* physics = PhysicsWorld::Current())
            physics->ReserveBodies(colliders.size());
        idle_.emplace_back(copy, copy);
    }
    // Spawn takes from the back: the copies come out in the order they were made.
    std::reverse(idle_.begin() + static_cast<std::ptrdiff_t>(from), idle_.end());
}

SceneObject* ObjectPool::Spawn(SceneObject& original, vec3 position, quat rotation, vec3 scale) {
    Serve(original);
    SceneObject* copy = nullptr;
    // An idle copy may have been destroyed from elsewhere, and its reference then gives null. Such
    // entries are dropped until a live one turns up or the list is empty.
    while (!copy && !idle_.empty()) {
        copy = idle_.back().get();
        idle_.pop_back();
    }
    if (copy) {
        copy->transform().SetPositionAndRotation(position, rotation);
    } else {
        copy = MakeCopy(original, position, rotation);
        if (!copy) return nullptr;
    }
    // A reused body would otherwise start with the speed and spin of its last flight.
    if (auto* body = copy->GetComponent<Rigidbody>()) {
        body->SetVelocity(vec3{0});
        body->SetAngularVelocity(vec3{0});
    }
    copy->transform().SetLocalScale(scale);
    copy->SetActive(true);
    return copy;
}

// One call per flight: a copy listed twice in idle_ would be handed out to two users.
void ObjectPool::Return(SceneObject& copy) {
    copy.SetActive(false);
    idle_.emplace_back(&copy, &copy);
}

void ObjectPool::Clear() {
    for (const Ref<SceneObject>& r : all_)
        if (SceneObject* o = r.get()) {
            // Cut off first, so that a copy still updating before it is gone cannot put itself
            // back into this pool.
            if (auto* p = o->GetComponent<PooledObject>()) p->pool_ = nullptr;
            o->world().Destroy(*o);
        }
    all_.clear();
    idle_.clear();
}

// For a pooled copy this only sets the time, and the return happens in PooledObject::Update, even
// with a delay of 0. An earlier pending return still wins.
void Despawn(SceneObject& copy, float delay) {
    if (auto* p = copy.GetComponent<PooledObject>())
        p->ReleaseAfter(delay);
    else
        copy.world().Destroy(copy, delay);
}
