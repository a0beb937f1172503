// An animator controller asset (a JSON file under content/): parameters with defaults, and layers
// of states (a clip, a speed, looping, state hooks) joined by transitions on parameter conditions
// and exit times.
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
    AnimationClipRef clip;  // may be null: a state with no motion lasts one second
    float speed = 1;
    bool loop = false;
    std::vector<HookSpec> hooks;
    float length() const { return clip ? clip->length : 1.0f; }
};

struct ControllerLayer {
    std::string name;
    std::vector<ControllerState> states;
    std::vector<StateTransition> transitions;
    int defaultState = 0;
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
