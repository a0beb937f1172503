// The bones an IK component moves: found by name under the component's object and remembered,
// and returned each frame to the pose the IK found them in when the animator does not pose them
// itself, so a weight below 1 never creeps toward the full effect over frames.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/core/object.h"

class Component;
class Transform;

class IkBone {
  public:
    IkBone() = default;
    explicit IkBone(std::string boneName) : name(std::move(boneName)) {}
    // A copy (an instantiated character) finds its own bones.
    IkBone(const IkBone& o) : name(o.name) {}
    IkBone& operator=(const IkBone& o) {
        name = o.name;
        bone_.reset();
        wrote_ = false;
        return *this;
    }

    std::string name;

    // The bone under `owner`'s object (any depth); nullptr when there is none.
    Transform* Resolve(const Component& owner);
    // Before solving: undo last frame's IK if nothing posed the bone since.
    void Begin();
    // After solving: what the IK wrote, to recognise it next frame.
    void End();
    // The bone's transform, ahead of Begin (see Component::Prefetch).
    void Prefetch() const;

  private:
    Ref<Transform> bone_;
    quat found_{math::kIdentity};
    quat written_{math::kIdentity};
    bool wrote_ = false;
};

// Bone names of a limb from its root to its tip: upper arm, forearm, hand (or thigh, shin, foot).
struct IKChain {
    std::string upper;
    std::string lower;
    std::string end;
};

// The three bones of a limb, resolved from an IKChain.
class IkLimb {
  public:
    // False when a bone of the chain is missing.
    bool Resolve(const Component& owner, const IKChain& chain);
    void Begin();
    void End();
    void Prefetch() const;
    Transform* upper = nullptr;
    Transform* lower = nullptr;
    Transform* end = nullptr;

  private:
    IkBone bones_[3];
};

// Bends upper and lower so that the tip of `end` reaches `target` (or comes as close as the limb's
// length allows), keeping the plane the limb already bends in. A straight limb has no such plane:
// it bends toward `bendHint` (a world direction: knees forward, elbows back), or any way without
// one. `weight` 0..1 blends from the current pose.
void SolveTwoBone(Transform& upper, Transform& lower, const Transform& end, vec3 target,
                  float weight, vec3 bendHint = vec3(0));
// A descendant of `root` named `name`, depth first; nullptr when there is none.
Transform* FindDescendant(const Transform& root, std::string_view name);
