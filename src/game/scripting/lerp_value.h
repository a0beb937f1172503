// Smooth changes for scripting: IK weight ramps (LerpValue) and props glued to a humanoid's bone
// (TransformPositionLerp).
#pragma once

#include <string>

#include "game/core/update_optimizer.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/sequence/sequence.h"

class Animator;
class FullBodyBipedIK;
class LookAtIK;
class Transform;

// Ramps an IK solver's position weight over Duration. Ramps never cancel each other: two on one
// solver both write every frame until each has run its course.
class LerpValue : public Component {
  public:
    Ref<LookAtIK> IK;       // the solver of Lerp(start, end)
    float Duration = 0.5f;  // seconds of scaled time [>= 0]

    void Lerp(int start, int end);
    void Lerp(LookAtIK* ik);
    void Lerp(FullBodyBipedIK* ik);
    void Unlerp(LookAtIK* ik);
    void Unlerp(FullBodyBipedIK* ik);

  private:
    template <class Solver>
    TimedSequence Ramp(Ref<Solver> solver, float from, float to);
};

// Glues this object to a bone of a humanoid while following: re-parenting it if asked and pulling
// it onto the bone (plus an offset in its own frame) every frame, ever harder during the first
// second until it sits exactly on the bone.
class TransformPositionLerp : public Component, public IUpdateOptimizer {
  public:
    bool IsPlayer = false;
    bool MakeChild = false;
    bool MakeChildOfBone = false;
    Ref<Animator> m_Animator;
    std::string BoneToFollow;
    vec3 PositionOffset{0};  // metres, in this object's rotated frame
    vec3 RotationOffset{0};  // Euler degrees after the animator's rotation

    bool LerpPosition = false;
    float PositionLerpTimer = 0;  // seconds since following started
    Ref<Transform> currentParent;
    float speed = 0;  // pull rate

    void StartLerp(bool value);

    void OnEnable() override { AddUpdate(); }
    void OnDisable() override { RemoveUpdate(); }
    void AddUpdate() override;
    void RemoveUpdate() override;
    void TickUpdate() override;

  private:
    bool registered_ = false;
};
