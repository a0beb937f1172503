// The head look-at.
#include "platform/ik/look_at_ik.h"

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"

void LookAtIK::SetLookAtWeight(float weight) {
    IKPositionWeight = math::Clamp01(weight);
}

void LookAtIK::LateUpdate() {
    if (head_.name != head) head_ = IkBone(head);
    Transform* bone = head_.Resolve(*this);
    if (!bone) return;
    head_.Begin();
    const Transform* aim = target.get();
    const float w = math::Clamp01(IKPositionWeight);
    if (aim && w > 0) {
        const vec3 facing = bone->forward();
        const vec3 toTarget = aim->position() - bone->position();
        if (glm::dot(toTarget, toTarget) > 1e-8f) {
            const vec3 want = glm::normalize(toTarget);
            const float angle =
                std::acos(std::clamp(glm::dot(facing, want), -1.0f, 1.0f)) * math::kRad2Deg;
            vec3 axis = glm::cross(facing, want);
            if (angle > 1e-3f && glm::length(axis) > 1e-6f) {
                // Past the limit the head stops at the limit rather than snapping around.
                const float turn = std::min(angle, std::max(0.0f, maxAngle)) * w;
                const quat q = glm::angleAxis(turn * math::kDeg2Rad, glm::normalize(axis));
                bone->SetRotation(q * bone->rotation());
            }
        }
    }
    head_.End();
}
