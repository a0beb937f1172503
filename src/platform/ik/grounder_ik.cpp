// Foot placement on the ground below each foot.
#include "platform/ik/grounder_ik.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"

// Each LateUpdate fits the left leg and then the right to the ground. Place casts a ray under the
// animated foot through GroundBelow, eases that leg's stored offset towards the height found, and
// bends the leg by it. The offsets carry over between frames until OnDisable clears them.
GrounderIK::GrounderIK() {
    leftLeg = {"LeftUpperLeg", "LeftLowerLeg", "LeftFoot"};
    rightLeg = {"RightUpperLeg", "RightLowerLeg", "RightFoot"};
}

// On false, `offset` is left untouched, so the caller's 0 stands and the foot eases back to its
// animated height.
bool GrounderIK::GroundBelow(vec3 from, float distance, float standY, float& offset) {
    // The character's own colliders are never ground for its feet: a ray that meets one goes on
    // from just below it (a few times at most).
    Transform* self = transform().root();
    const float step = std::max(0.0f, maxStep);
    RaycastHit hit;
    for (int tries = 0; tries < 4 && distance > 0; ++tries) {
        if (!Physics::Raycast(from, -math::kUp, hit, distance, layers.value,
                              QueryTriggerInteraction::Ignore))
            return false;
        if (!hit.collider || !hit.collider->transform().IsChildOf(self)) {
            offset = std::clamp(hit.point.y - standY, -step, step);
            return true;
        }
        const float past = hit.distance + 1e-3f;
        // Start and length shrink together, so the ray's lower end stays put.
        from.y -= past;
        distance -= past;
    }
    return false;
}

void GrounderIK::Place(const IKChain& chain, IkLimb& limb, float& offset, float dt) {
    if (!limb.Resolve(*this, chain)) return;
    // Puts the leg back in its own pose before the foot is read, or last frame's offset would be
    // added again.
    limb.Begin();
    const float w = math::Clamp01(weight);
    const float step = std::max(0.0f, maxStep);
    // The character stands on this object's origin; the animation lifts each foot above it.
    const vec3 foot = limb.end->position();
    const float standY = transform().position().y;
    float want = 0;
    // With standY 2 and maxStep 0.5 the ray runs from 2.5 down to 1.5, the same range the offset
    // is clamped to.
    if (w > 0 && step > 0) GroundBelow(vec3{foot.x, standY + step, foot.z}, 2 * step, standY, want);
    // Frame-rate independent easing: footSpeed 10 over 0.1 s covers about 63% of the gap. A zero
    // dt holds the offset; a footSpeed of zero or less snaps.
    const float k = footSpeed > 0 ? (dt > 0 ? 1 - std::exp(-footSpeed * dt) : 0.0f) : 1.0f;
    offset += (want - offset) * k;
    if (w > 0 && std::abs(offset) > 1e-5f)
        SolveTwoBone(*limb.upper, *limb.lower, *limb.end, foot + math::kUp * offset, w,
                     transform().forward());  // knees bend forward
    limb.End();
}

void GrounderIK::LateUpdate() {
    const float dt = Time::deltaTime();
    Place(leftLeg, limbs_[0], offsets_[0], dt);
    Place(rightLeg, limbs_[1], offsets_[1], dt);
    // Rebuilt after both legs are solved, for the next Prefetch to walk.
    warm_.Clear();
    for (const IkLimb& l : limbs_)
        for (const Transform* t : {l.end, l.lower})
            if (t) {
                warm_.Note(t);
                if (!t->children().empty()) warm_.Note(t->children().data());
            }
    for (const Transform* t = limbs_[0].upper; t; t = t->parent()) warm_.Note(t);
    warm_.Note(limbs_[1].upper);
}

void GrounderIK::Prefetch() const {
    PrefetchBytes(this, sizeof(*this));
    warm_.Prefetch(sizeof(Transform));
}

void GrounderIK::OnDisable() {
    for (IkLimb& l : limbs_) l.Begin();
    offsets_[0] = offsets_[1] = 0;
}
