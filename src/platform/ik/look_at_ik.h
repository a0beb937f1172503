// Head look-at: after the animator has posed the character, turns the head bone toward a target
// by IKPositionWeight (0 leaves the animation alone, 1 looks straight at it, within maxAngle).
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ik/ik_bones.h"

class Transform;

class LookAtIK : public Component {
  public:
    Ref<Transform> target;
    float IKPositionWeight = 1;  // 0..1
    std::string head = "Head";   // the bone that turns; its +z is where it looks
    float maxAngle = 80;         // degrees the head may turn away from its animated facing

    void SetLookAtWeight(float weight);
    void LateUpdate() override;
    void OnDisable() override { head_.Begin(); }  // the head goes back to its own pose

  private:
    IkBone head_;
};
