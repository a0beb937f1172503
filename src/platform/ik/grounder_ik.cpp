// Foot placement on the ground below each foot.
#include "platform/ik/grounder_ik.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"

GrounderIK::GrounderIK() {
    leftLeg = {"LeftUpperLeg", "LeftLowerLeg", "LeftFoot"};
    rightLeg = {"RightUpperLeg", "RightLowerLeg", "RightFoot"};
}

void GrounderIK::Place(const IKChain& chain, IkLimb& limb, float& offset, float dt) {
    if (!limb.Resolve(*this, chain)) return;
    limb.Begin();
    const float w = math::Clamp01(weight);
    const float step = std::max(0.0f, maxStep);
    // The character stands on this object's origin; the animation lifts each foot above it.
    const vec3 foot = limb.end->position();
    const float standY = transform().position().y;
    float want = 0;
    if (w > 0 && step > 0) {
        // The character's own body is never ground for its feet.
        const int own = transform().root()->gameObject().layer;
        const int mask = layers.value & ~(own >= 0 && own < 32 ? 1 << own : 0);
        RaycastHit hit;
        const vec3 from{foot.x, standY + step, foot.z};
        if (Physics::Raycast(from, -math::kUp, hit, 2 * step, mask,
                             QueryTriggerInteraction::Ignore))
            want = std::clamp(hit.point.y - standY, -step, step);
    }
    const float k = footSpeed > 0 ? (dt > 0 ? 1 - std::exp(-footSpeed * dt) : 0.0f) : 1.0f;
    offset += (want - offset) * k;
    if (w > 0 && std::abs(offset) > 1e-5f)
        SolveTwoBone(*limb.upper, *limb.lower, *limb.end, foot + math::kUp * offset, w);
    limb.End();
}

void GrounderIK::LateUpdate() {
    const float dt = Time::deltaTime();
    Place(leftLeg, limbs_[0], offsets_[0], dt);
    Place(rightLeg, limbs_[1], offsets_[1], dt);
}

void GrounderIK::OnDisable() {
    for (IkLimb& l : limbs_) l.Begin();
    offsets_[0] = offsets_[1] = 0;
}
