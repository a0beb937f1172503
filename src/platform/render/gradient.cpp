// Gradient evaluation.
#include "platform/render/gradient.h"

#include <algorithm>

Color Gradient::Evaluate(float t) const {
    if (colorKeys.empty()) return Color::White();
    t = std::clamp(t, 0.0f, 1.0f);
    if (t <= colorKeys.front().time) return colorKeys.front().color;
    for (size_t i = 1; i < colorKeys.size(); ++i) {
        const GradientColorKey& a = colorKeys[i - 1];
        const GradientColorKey& b = colorKeys[i];
        if (t > b.time) continue;
        const float span = b.time - a.time;
        const float f = span > 0 ? (t - a.time) / span : 1.0f;
        return {a.color.r + (b.color.r - a.color.r) * f, a.color.g + (b.color.g - a.color.g) * f,
                a.color.b + (b.color.b - a.color.b) * f, a.color.a + (b.color.a - a.color.a) * f};
    }
    return colorKeys.back().color;
}
