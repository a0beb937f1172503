// A pair of floats used for speed ranges and normalized-time windows of animator state hooks.
#pragma once

#include <algorithm>

#include "platform/core/random.h"

struct MinMax {
    float min = 0;
    float max = 0;

    float Min() const { return min; }
    float Max() const { return max; }
    // Uniform between min and max, both ends included.
    float RandomValue() const { return Random::Global().Range(min, max); }
    // The value limited to min..max (min wins when the pair is reversed, like the engine's clamp).
    float Clamp(float value) const { return std::max(min, std::min(value, max)); }
};
