// Math and transform helpers.
#include "game/character/as_methods.h"

#include <cmath>
#include <limits>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"

// Offers stateless helpers for smoothing, single-axis turning and nearest-object search, plus a
// component that exposes some of them to a scene object. The look-at functions build a full
// rotation toward the target and then keep only its part about one axis. Null transforms are
// ignored.
void ASMethods::Align(Transform* target, Transform* AlighTo) {
    if (!target || !AlighTo) return;
    target->SetPositionAndRotation(AlighTo->localPosition(), AlighTo->localRotation());
}

// The exponential makes the result independent of frame rate: from 0 to 10 at speed 5, one step of
// 0.1 seconds gives about 3.93, and so do two of 0.05.
float ASMethods::Damp(float source, float target, float speed, float dt) {
    return math::Lerp(source, target, 1.0f - std::exp(-speed * dt));
}

vec3 ASMethods::Damp(vec3 source, vec3 target, float speed, float dt) {
    return math::Lerp(source, target, 1.0f - std::exp(-speed * dt));
}

quat ASMethods::Heading(quat q) {
    quat h(q.w, 0, q.y, 0);
    const float len = glm::length(h);
    // With w and y both near 0, as in a half turn about a horizontal axis, no heading is left to
    // normalize, so identity avoids a division by zero.
    return len > 1e-6f ? h / len : math::kIdentity;
}

void ASMethods::LookAt(vec3 target, Transform* t) {
    if (!t) return;
    t->SetRotation(Heading(math::LookRotation(target - t->position())));
}

void ASMethods::LookAtX(vec3 target, Transform* t) {
    if (!t) return;
    const quat q = math::LookRotation(target - t->position());
    // Keeps only the pitch, so the transform's earlier yaw and roll are replaced.
    quat x(q.w, q.x, 0, 0);
    const float len = glm::length(x);
    t->SetRotation(len > 1e-6f ? x / len : math::kIdentity);
}

void ASMethods::LookAt(vec3 target, Transform* t, float Smoothness) {
    if (!t) return;
    const quat goal = Heading(math::LookRotation(target - t->position()));
    const float factor = 1.0f - std::exp(-Time::deltaTime() * Smoothness);
    t->SetRotation(math::Slerp(t->rotation(), goal, factor));
}

Transform* ASMethods::GetClosestTranfrom(const std::vector<Transform*>& obj, vec3 from) {
    Transform* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (Transform* t : obj) {
        if (!t) continue;
        const float d = math::Distance(t->position(), from);
        // The strict comparison keeps the earlier of two equally near entries; an empty or
        // all-null list returns null.
        if (d < bestDistance) {
            best = t;
            bestDistance = d;
        }
    }
    return best;
}

// `from` isn't excluded: if it is in the list, it competes at distance 0.
Transform* ASMethods::GetClosestTranfrom(const std::vector<Transform*>& obj, Transform* from) {
    if (!from) return nullptr;
    return GetClosestTranfrom(obj, from->position());
}

// This object moves; `t` is only read.
void Align::AlignTransform(Transform* t) {
    ASMethods::Align(&transform(), t);
}

void Align::UnParent() {
    transform().SetParent(nullptr, true);
}
