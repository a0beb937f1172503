// The head look-at.
#include "platform/ik/look_at_ik.h"

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"

namespace {
// The angle in degrees from the bone's facing to the target, and the axis that turns one into the
// other; false when there is nothing to turn.
bool TurnToward(const Transform& bone, vec3 point, float& degrees, vec3& axis) {
    const vec3 toTarget = point - bone.position();
    if (glm::dot(toTarget, toTarget) < 1e-8f) return false;
    const vec3 facing = bone.forward();
    const vec3 want = glm::normalize(toTarget);
    degrees = std::acos(std::clamp(glm::dot(facing, want), -1.0f, 1.0f)) * math::kRad2Deg;
    axis = glm::cross(facing, want);
    if (degrees < 1e-3f || glm::length(axis) < 1e-6f) return false;
    axis = glm::normalize(axis);
    return true;
}
void TurnWorld(Transform& t, float degrees, vec3 axis) {
    t.SetRotation(glm::angleAxis(degrees * math::kDeg2Rad, axis) * t.rotation());
}
}  // namespace

void LookAtIK::SetLookAtWeight(float weight) {
    IKPositionWeight = math::Clamp01(weight);
}

void LookAtIK::Solve(Transform& headBone) {
    const Transform* aim = target.get();
    const float w = math::Clamp01(IKPositionWeight);
    float angle = 0;
    vec3 axis{0};
    if (!aim || w <= 0 || !TurnToward(headBone, aim->position(), angle, axis)) return;
    // Past the limit the look stops at the limit rather than snapping around.
    const float total = std::min(angle, std::max(0.0f, maxAngle)) * w;
    float turned = 0;
    int bones = 0;
    for (IkBone& b : spine_)
        if (b.Resolve(*this)) ++bones;
    if (bones > 0) {
        const float share = math::Clamp01(bodyWeight) * total / static_cast<float>(bones);
        for (IkBone& b : spine_)
            if (Transform* t = b.Resolve(*this)) TurnWorld(*t, share, axis);
        turned = share * static_cast<float>(bones);
    }
    // The head does the rest, from where the spine brought it.
    if (TurnToward(headBone, aim->position(), angle, axis))
        TurnWorld(headBone, std::min(angle, std::max(0.0f, total - turned)), axis);
}

void LookAtIK::LateUpdate() {
    if (head_.name != head) head_ = IkBone(head);
    bool same = spine_.size() == spine.size();
    for (size_t i = 0; same && i < spine.size(); ++i) same = spine_[i].name == spine[i];
    if (!same) {
        spine_.clear();
        for (const std::string& name : spine) spine_.emplace_back(name);
    }
    Transform* bone = head_.Resolve(*this);
    if (!bone) return;
    for (IkBone& b : spine_)
        if (b.Resolve(*this)) b.Begin();
    head_.Begin();
    Solve(*bone);
    for (IkBone& b : spine_) b.End();
    head_.End();
}

void LookAtIK::Prefetch() const {
    PrefetchBytes(this, sizeof(*this));
    head_.Prefetch();
    for (const IkBone& b : spine_) b.Prefetch();
}

void LookAtIK::OnDisable() {
    for (IkBone& b : spine_) b.Begin();
    head_.Begin();
}
