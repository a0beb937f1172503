// Full-body biped IK, as far as the game uses it: two hand effectors that pull each arm's hand to
// a target (position weight) and turn it to the target's rotation (rotation weight), applied after
// the animator has posed the character, scaled by the solver's IKPositionWeight.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ik/ik_bones.h"

class Transform;

struct IKEffector {
    Ref<Transform> target;
    float positionWeight = 0;  // 0..1
    float rotationWeight = 0;  // 0..1
    IKChain chain;             // the arm's bones, shoulder to hand
};

class FullBodyBipedIK : public Component {
  public:
    FullBodyBipedIK();

    float IKPositionWeight = 1;  // 0..1, the whole solver
    IKEffector leftHandEffector;
    IKEffector rightHandEffector;

    void SetIKPositionWeight(float weight);
    void LateUpdate() override;
    void Prefetch() const override;
    // The arms go back to their own pose.
    void OnDisable() override {
        left_.Begin();
        right_.Begin();
    }

  private:
    void Solve(IKEffector& effector, IkLimb& limb);
    IkLimb left_;
    IkLimb right_;
};
