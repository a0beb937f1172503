// The hand effectors of the full-body IK.
#include "platform/ik/full_body_biped_ik.h"

#include "platform/core/transform.h"

// Each LateUpdate bends the left arm and then the right towards its effector's target. Solve skips
// an arm whose bones don't resolve, and otherwise changes the pose between the limb's Begin and
// End. OnDisable calls Begin alone, which puts the arms back.
FullBodyBipedIK::FullBodyBipedIK() {
    leftHandEffector.chain = {"LeftUpperArm", "LeftLowerArm", "LeftHand"};
    rightHandEffector.chain = {"RightUpperArm", "RightLowerArm", "RightHand"};
}

void FullBodyBipedIK::SetIKPositionWeight(float weight) {
    IKPositionWeight = math::Clamp01(weight);
}

void FullBodyBipedIK::Solve(IKEffector& e, IkLimb& limb) {
    if (!limb.Resolve(*this, e.chain)) return;
    limb.Begin();
    const float master = math::Clamp01(IKPositionWeight);
    if (const Transform* target = e.target.get(); target && master > 0) {
        // The weights multiply: an effector at 0.5 under a master of 0.5 gives 0.25.
        const float wp = math::Clamp01(e.positionWeight) * master;
        const float wr = math::Clamp01(e.rotationWeight) * master;
        if (wp > 0)  // elbows bend back
            SolveTwoBone(*limb.upper, *limb.lower, *limb.end, target->position(), wp,
                         -transform().forward());
        // Runs after the bend, so the blend starts from the rotation the bend left.
        if (wr > 0)
            limb.end->SetRotation(math::Slerp(limb.end->rotation(), target->rotation(), wr));
    }
    limb.End();
}

void FullBodyBipedIK::Prefetch() const {
    PrefetchBytes(this, sizeof(*this));
    left_.Prefetch();
    right_.Prefetch();
}

void FullBodyBipedIK::LateUpdate() {
    Solve(leftHandEffector, left_);
    Solve(rightHandEffector, right_);
}
