// An animation clip asset (a JSON file under content/): its length, whether it loops, a root-motion
// curve, named events and keyframed bone rotations (and local positions, for a hip that crouches).
// Key times are normalized (0..1 of the clip); a bone key has a rotation, a position or both.
//
//   {"length": 1.2, "loop": false,
//    "rootMotion": [{"time": 0, "position": [0, 0, 0]}, {"time": 1, "position": [0, 0, 1.5]}],
//    "events": [{"time": 0.4, "function": "JumpCH", "arg": 1}],
//    "bones": {"Spine": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 1, "rotation": [10, 0, 0]}],
//              "Hips": [{"time": 0.5, "rotation": [5, 0, 0], "position": [0, 2.2, 0]}]}}
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/reflect/value.h"

struct AnimationEvent {
    float time = 0;  // normalized
    std::string function;
    Value arg;
};

struct AnimationClip {
    struct PositionKey {
        float time;
        vec3 position;
    };
    struct RotationKey {
        float time;
        quat rotation;
        // The turn on to the next key, worked out once when the clip is read (a clip's keys are
        // sampled by every character that plays it, every frame).
        math::SlerpArc arc{};
        bool hasArc = false;
    };
    struct BoneCurve {
        std::string bone;
        std::vector<RotationKey> keys;       // sorted by time; empty: the bone keeps its turn
        std::vector<PositionKey> positions;  // sorted by time; empty: the bone stays in place
    };

    std::string path;
    float length = 1;  // seconds, > 0
    bool loop = false;
    std::vector<PositionKey> rootMotion;  // sorted by time; empty: no root motion
    std::vector<AnimationEvent> events;   // sorted by time
    std::vector<BoneCurve> bones;

    // The root position at a normalized time within one pass (clamped to 0..1).
    vec3 RootPosition(float t) const;
    // The root offset since the start of the state at a normalized time that counts passes
    // (2.25: two whole passes and a quarter): a looping clip adds one pass's travel per loop.
    vec3 RootOffset(float normalizedTime, bool looping) const;
    static quat Sample(const std::vector<RotationKey>& keys, float t);
    // Keeps each key's arc to the next for Sample (after the keys are sorted).
    static void PrepareArcs(std::vector<RotationKey>& keys);
    static vec3 Sample(const std::vector<PositionKey>& keys, float t);
};

using AnimationClipRef = std::shared_ptr<const AnimationClip>;

namespace AnimationAssets {
// Loads (once per path) a clip from the content folder. On failure returns null and sets `error`
// to a message naming the file and the JSON pointer of the fault.
AnimationClipRef LoadClip(std::string_view path, std::string& error);
// The same from text in hand; `label` names it in messages.
AnimationClipRef ParseClip(std::string_view text, const std::string& label, std::string& error);
// The folder content paths are read from; empty means the asset database's default. Changing it
// empties the caches of clips and controllers.
void SetContentRoot(std::string root);
const std::string& ContentRoot();
void Clear();
}  // namespace AnimationAssets
