// A colour gradient: colour keys at times 0..1, evaluated with linear blending between them.
#pragma once

#include <vector>

#include "platform/core/color.h"

struct GradientColorKey {
    Color color;
    float time = 0;  // 0..1 along the gradient
};

struct Gradient {
    // In any order; empty evaluates white.
    std::vector<GradientColorKey> colorKeys;

    // The colour at `t` (clamped to 0..1): the first key before the first key's time, the last
    // after the last one's.
    Color Evaluate(float t) const;
};
