// Foot placement: after the animator has posed the legs, each foot is raised or lowered onto the
// ground under it (up to maxStep) by bending its leg. `weight` 0 leaves the animation alone; the
// character's locomotion moves it (full on the ground, none in the air).
#pragma once

#include "platform/core/component.h"
#include "platform/ik/ik_bones.h"
#include "platform/physics/layer_mask.h"

class GrounderIK : public Component {
  public:
    GrounderIK();

    float weight = 1;      // 0..1
    LayerMask layers{-1};  // what counts as ground (the character's own colliders never do)
    float maxStep = 0.5f;  // metres a foot may be moved up or down
    float footSpeed = 8;   // how fast a foot follows a change of ground, per second; 0: at once
    IKChain leftLeg;       // hip to foot
    IKChain rightLeg;

    void LateUpdate() override;
    void OnDisable() override;
    void Prefetch() const override;

    // The last height change given to each foot (before `weight`), metres.
    float leftOffset() const { return offsets_[0]; }
    float rightOffset() const { return offsets_[1]; }

  private:
    void Place(const IKChain& chain, IkLimb& limb, float& offset, float dt);
    // The ground's height above `standY` under `from`, within `distance` straight down.
    bool GroundBelow(vec3 from, float distance, float standY, float& offset);
    IkLimb limbs_[2];
    float offsets_[2] = {0, 0};
    // What the last placement touched (the legs' bones, the chain above them to the root, their
    // children), remembered for Prefetch: those are one dependent load after another otherwise.
    WarmAddresses<16> warm_;
};
