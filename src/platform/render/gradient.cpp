// Gradient evaluation.
#include "platform/render/gradient.h"

#include <algorithm>

Color Gradient::Evaluate(float t) const {
    if (colorKeys.empty()) return Color::White();
    t = std::clamp(t, 0.0f, 1.0f);
    // The nearest key at or before t and at or after it, in whatever order the data lists them.
    const GradientColorKey* before = nullptr;
    const GradientColorKey* after = nullptr;
    for (const GradientColorKey& k : colorKeys) {
        if (k.time <= t && (!before || k.time > before->time)) before = &k;
        if (k.time >= t && (!after || k.time < after->time)) after = &k;
    }
    if (!before) return after->color;
    if (!after) return before->color;
    const float span = after->time - before->time;
    const float f = span > 0 ? (t - before->time) / span : 0.0f;
    const Color a = before->color, b = after->color;
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f,
            a.a + (b.a - a.a) * f};
}
