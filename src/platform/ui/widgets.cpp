// Clamped setters of the small widgets. Non-finite values are ignored: a NaN fill would poison
// every frame drawn after it.
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

void Image::SetFillAmount(float value) {
    if (std::isfinite(value)) fillAmount = std::clamp(value, 0.0f, 1.0f);
}

void Slider::SetValue(float v) {
    if (!std::isfinite(v)) return;
    value = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

float Slider::normalizedValue() const {
    const float range = maxValue - minValue;
    if (std::abs(range) < 1e-12f) return 0;
    return std::clamp((value - minValue) / range, 0.0f, 1.0f);
}

void Scrollbar::SetValue(float v) {
    if (std::isfinite(v)) value = std::clamp(v, 0.0f, 1.0f);
}
