// Head look-at: after the animator has posed the character, turns the head (and, sharing the turn,
// the spine bones listed) toward a target by IKPositionWeight: 0 leaves the animation alone, 1
// looks straight at it, never more than maxAngle away from the animated facing.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ik/ik_bones.h"

class Transform;

class LookAtIK : public Component {
  public:
    Ref<Transform> target;
    float IKPositionWeight = 1;  // 0..1
    std::string head = "Head";   // the bone that looks; its +z is where it looks
    // Ancestors of the head, hips first, that take `bodyWeight` of the turn between them.
    std::vector<std::string> spine;
    float bodyWeight = 0.4f;  // 0..1
    float maxAngle = 80;      // degrees the look may turn away from the animated facing

    void SetLookAtWeight(float weight);
    void LateUpdate() override;
    void OnDisable() override;  // the bones go back to their own pose
    void Prefetch() const override;

  private:
    void Solve(Transform& headBone);
    IkBone head_;
    std::vector<IkBone> spine_;
};
