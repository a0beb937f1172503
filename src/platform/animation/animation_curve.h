// A float curve over time (normalized state time for state hooks): keyframes joined linearly or
// smoothly. Scene and controller data write it as a list of [time, value] pairs, or as
// {"keys": [[0, 1], [0.5, 0]], "smooth": true}.
#pragma once

#include <vector>

#include "platform/reflect/codecs.h"

struct AnimationCurve {
    struct Key {
        float time = 0;
        float value = 0;
    };
    std::vector<Key> keys;  // sorted by time
    bool smooth = false;    // eases in and out of every key instead of straight segments

    AnimationCurve() = default;
    AnimationCurve(std::vector<Key> k, bool s = false) : keys(std::move(k)), smooth(s) {}
    static AnimationCurve Constant(float value) { return AnimationCurve({{0, value}, {1, value}}); }

    // Before the first key the first value holds, after the last the last; no keys: 0.
    float Evaluate(float time) const;
};

template <>
struct Codec<AnimationCurve> {
    static void Read(AnimationCurve& v, const Json& j, LoadContext& ctx);
    static void Remap(AnimationCurve&, const RefRemap&) {}
};
