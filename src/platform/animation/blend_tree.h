// Blend trees: a state's motion made of clips (or nested trees) weighted by float parameters, on
// one axis (children at thresholds) or on two (children at positions). Every clip of a tree plays
// at the state's normalized time; the animator mixes their bone rotations and root motion by the
// weights computed here.
//
//   {"blendTree": {"type": "Simple1D", "parameter": "Run", "children": [
//       {"clip": "animation/walk.clip.json", "threshold": 3},
//       {"clip": "animation/run.clip.json", "threshold": 75}]}}
//   {"blendTree": {"type": "FreeformCartesian2D", "parameters": ["Turn", "Walk"], "children": [
//       {"clip": "animation/idle.clip.json", "position": [0, 0]},
//       {"blendTree": {...}, "position": [0, 1]}]}}
#pragma once

#include <memory>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/core/math.h"

struct BlendTree {
    enum class Type { Simple1D, SimpleDirectional2D, FreeformCartesian2D };
    struct Child {
        AnimationClipRef clip;                  // a clip, or
        std::shared_ptr<const BlendTree> tree;  // a nested tree
        int leaf = 0;  // a clip's index among the leaves of the state's tree
    };

    Type type = Type::Simple1D;
    int parameterX = -1, parameterY = -1;  // controller parameter indices (Y: the 2D types)
    std::vector<Child> children;
    std::vector<float> thresholds;  // Simple1D: one per child, ascending
    std::vector<vec2> positions;    // the 2D types: one per child, no two alike
    int scratchSize = 0;            // floats LeafWeights needs for this tree and below

    // Adds this tree's weight, times `scale`, to the leaves it reaches (`leaf` must start zeroed).
    // `params` holds the controller's parameter values by index; `scratch` at least scratchSize.
    void LeafWeights(const float* params, float scale, float* leaf, float* scratch) const;
    // The weights of the direct children at a parameter point (one per child, summing to 1).
    void ChildWeights(vec2 p, float* out) const;
};

namespace blend {
// Children at ascending thresholds: the two around x share by distance; beyond an end, the end.
void Weights1D(const float* thresholds, int n, float x, float* out);
// Children in distinct directions (at most one at the centre): the two around the point's
// direction and the centre share it like a triangle; without a centre the two share it alone.
void WeightsDirectional(const vec2* positions, int n, vec2 p, float* out);
// Children anywhere: gradient bands (each child's influence falls off toward every other child).
void WeightsFreeform(const vec2* positions, int n, vec2 p, float* out);
}  // namespace blend
