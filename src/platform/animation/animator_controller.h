// An animator controller asset (a JSON file under content/): parameters with defaults, and layers
// of states (a clip or a blend tree, a speed, looping, state hooks) joined by transitions on
// parameter conditions and exit times. A state plays "clip" or "blendTree" (see blend_tree.h).
//
//   {"parameters": [{"name": "Walk", "type": "float", "default": 0}],
//    "layers": [{"name": "Base", "defaultState": "Idle",
//      "states": [{"name": "Idle", "clip": "animation/idle.clip.json", "loop": true}],
//      "transitions": [{"from": "Idle", "to": "Walk", "duration": 0.15,
//                       "conditions": [{"parameter": "Walk", "mode": "Greater", "threshold":
//                       0.1}]}]}]}
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/animation/animation_clip.h"
#include "platform/animation/blend_tree.h"

enum class ParameterType { Bool, Float, Int, Trigger };
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct ControllerParameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultValue = 0;  // bools and triggers 0 or 1
};

struct TransitionCondition {
    int parameter = 0;  // index into the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct StateTransition {
    int from = -1;  // state index; -1: from any state
    int to = 0;
    std::vector<TransitionCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalized time of the source state
    float duration = 0;  // cross-fade, seconds
};

struct HookSpec {
    std::string type;  // registered hook type
    nlohmann::json fields;
};

struct ControllerState {
    std::string name;
    AnimationClipRef clip;                  // a clip state's clip, or
    std::shared_ptr<const BlendTree> tree;  // a blend tree; neither: no motion, one second long
    // The clips the state plays: its clip alone, or every clip of its tree (depth first).
    std::vector<AnimationClipRef> leaves;
    // Per leaf, the index of its curve for each of the layer's bones (-1: the clip leaves it).
    std::vector<std::vector<int>> leafCurves;
    float speed = 1;
    bool loop = false;
    std::vector<HookSpec> hooks;

    // The weights of the leaves at the given parameter values (one per controller parameter);
    // `scratch` holds at least scratchSize() floats.
    void LeafWeights(const float* params, float* out, float* scratch) const;
    int scratchSize() const { return tree ? tree->scratchSize : 0; }
    // Seconds of one pass: the leaves' lengths by weight; a state without motion lasts 1 s.
    float Length(const float* weights) const;
};

struct ControllerLayer {
    std::string name;
    std::vector<ControllerState> states;
    std::vector<StateTransition> transitions;
    int defaultState = 0;
    std::vector<std::string> bones;  // every bone some state of the layer animates
    std::vector<char> bonesMove;     // per bone: some clip also keys its position
    int FindState(std::string_view name) const;
};

struct AnimatorController {
    std::string path;
    std::vector<ControllerParameter> parameters;
    std::vector<ControllerLayer> layers;  // at least one
};

using AnimatorControllerRef = std::shared_ptr<const AnimatorController>;

namespace AnimationAssets {
// Loads (once per path) a controller and the clips it names. On failure returns null and sets
// `error` to a message naming the file and the JSON pointer of the fault.
AnimatorControllerRef LoadController(std::string_view path, std::string& error);
AnimatorControllerRef ParseController(std::string_view text, const std::string& label,
                                      std::string& error);
}  // namespace AnimationAssets

// Scene data names controllers by content path; the reader lives in animator_codec.h.
template <class T, class Enable>
struct Codec;
template <>
struct Codec<AnimatorControllerRef, void>;
