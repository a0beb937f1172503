// Bone lookup, pose restoring and the two-bone solver the IK components share.
#include "platform/ik/ik_bones.h"

#include <algorithm>
#include <cmath>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"

Transform* FindDescendant(const Transform& root, std::string_view name) {
    for (Transform* c : root.children()) {
        if (c->gameObject().name == name) return c;
        if (Transform* t = FindDescendant(*c, name)) return t;
    }
    return nullptr;
}

Transform* IkBone::Resolve(const Component& owner) {
    if (Transform* t = bone_.get()) return t;
    wrote_ = false;
    if (name.empty()) return nullptr;
    Transform* t = FindDescendant(owner.transform(), name);
    bone_ = t ? Ref<Transform>(t, &t->gameObject()) : Ref<Transform>();
    return t;
}

void IkBone::Begin() {
    Transform* t = bone_.get();
    if (!t) return;
    if (wrote_ && t->localRotation() == written_) t->SetLocalRotation(found_);
    found_ = t->localRotation();
    wrote_ = false;
}

void IkBone::End() {
    if (Transform* t = bone_.get()) {
        written_ = t->localRotation();
        wrote_ = true;
    }
}

void IkBone::Prefetch() const {
    PrefetchBytes(bone_.address(), sizeof(Transform));
}

bool IkLimb::Resolve(const Component& owner, const IKChain& chain) {
    const std::string* names[3] = {&chain.upper, &chain.lower, &chain.end};
    Transform* found[3];
    for (int i = 0; i < 3; ++i) {
        if (bones_[i].name != *names[i]) bones_[i] = IkBone(*names[i]);
        found[i] = bones_[i].Resolve(owner);
    }
    upper = found[0];
    lower = found[1];
    end = found[2];
    return upper && lower && end;
}

void IkLimb::Begin() {
    for (IkBone& b : bones_) b.Begin();
}

void IkLimb::End() {
    for (IkBone& b : bones_) b.End();
}

void IkLimb::Prefetch() const {
    for (const IkBone& b : bones_) b.Prefetch();
}

namespace {
vec3 SafeNormalize(vec3 v, vec3 fallback) {
    const float len = glm::length(v);
    return len > 1e-6f ? v / len : fallback;
}
float AngleBetween(vec3 a, vec3 b) {
    return std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
}
// Any direction at right angles to `v`.
vec3 Perpendicular(vec3 v) {
    const vec3 other = std::abs(v.y) < 0.9f ? math::kUp : math::kRight;
    return glm::normalize(glm::cross(v, other));
}
// Turns `t` in world space by `q`.
void TurnWorld(Transform& t, quat q) {
    t.SetRotation(q * t.rotation());
}
}  // namespace

void SolveTwoBone(Transform& upper, Transform& lower, const Transform& end, vec3 target,
                  float weight, vec3 bendHint) {
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (weight <= 0) return;
    const vec3 a = upper.position(), b = lower.position(), c = end.position();
    const float l1 = glm::length(b - a), l2 = glm::length(c - b);
    if (l1 < 1e-5f || l2 < 1e-5f) return;
    const vec3 goal = math::Lerp(c, target, weight);
    // The reach stays a hair inside the limb's length so the elbow keeps a direction to bend.
    const float reach =
        std::clamp(glm::length(goal - a), std::abs(l1 - l2) + 1e-4f, (l1 + l2) * 0.9999f);

    const vec3 ac = SafeNormalize(c - a, Perpendicular(b - a));
    const vec3 ab = glm::normalize(b - a);
    const vec3 ba = -ab;
    const vec3 bc = glm::normalize(c - b);
    // The plane the limb bends in. Turning about cross(ac, x) carries ac toward x, so a straight
    // limb bent about cross(ac, hint) brings its middle joint out toward the hint.
    vec3 axis = glm::cross(ac, ab);
    if (glm::length(axis) < 1e-4f) axis = glm::cross(ac, bendHint);
    axis = glm::length(axis) > 1e-6f ? glm::normalize(axis) : Perpendicular(ac);

    // Law of cosines: the angles at the shoulder and the elbow that give the wanted reach.
    const float shoulderNow = AngleBetween(ac, ab);
    const float elbowNow = AngleBetween(ba, bc);
    const float shoulderWant =
        std::acos(std::clamp((l1 * l1 + reach * reach - l2 * l2) / (2 * l1 * reach), -1.f, 1.f));
    const float elbowWant =
        std::acos(std::clamp((l1 * l1 + l2 * l2 - reach * reach) / (2 * l1 * l2), -1.f, 1.f));

    // Bend the elbow (turning the lower bone about the elbow), then open or close the shoulder,
    // then swing the whole limb from where its tip points to the goal.
    TurnWorld(lower, glm::angleAxis(elbowWant - elbowNow, axis));
    TurnWorld(upper, glm::angleAxis(shoulderWant - shoulderNow, axis));
    const vec3 tipDir = SafeNormalize(end.position() - a, ac);
    const vec3 goalDir = SafeNormalize(goal - a, tipDir);
    vec3 swingAxis = glm::cross(tipDir, goalDir);
    const float swing = AngleBetween(tipDir, goalDir);
    if (glm::length(swingAxis) > 1e-6f)
        TurnWorld(upper, glm::angleAxis(swing, glm::normalize(swingAxis)));
}
