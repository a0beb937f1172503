// Clamped setters of the small widgets. Non-finite values are ignored: a NaN fill would poison
// every frame drawn after it.
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/rect_transform.h"

void Image::SetFillAmount(float value) {
    if (std::isfinite(value)) fillAmount = std::clamp(value, 0.0f, 1.0f);
}

void Slider::SetValue(float v) {
    if (!std::isfinite(v)) return;
    // The limits may be reversed (minValue 10, maxValue 0), and std::clamp is undefined when its
    // low bound exceeds the high one.
    value = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

float Slider::normalizedValue() const {
    const float range = maxValue - minValue;
    // Avoids dividing by zero. A reversed range still works: value 2.5 from 10 to 0 gives -7.5 /
    // -10 = 0.75.
    if (std::abs(range) < 1e-12f) return 0;
    return std::clamp((value - minValue) / range, 0.0f, 1.0f);
}

void Scrollbar::SetValue(float v) {
    if (std::isfinite(v)) value = std::clamp(v, 0.0f, 1.0f);
}

void Slider::SetFromScreen(vec2 screen) {
    if (!interactable) return;
    const RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const RectTransform::Rect r = rt->ScreenRect();
    const float width = r.max.x - r.min.x;
    // Written as a negation so that a NaN width returns too.
    if (!(width > 0)) return;
    const float t = std::clamp((screen.x - r.min.x) / width, 0.0f, 1.0f);
    // A rect from x 100 to 300 touched at 250 gives t 0.75, so 7.5 for limits 0 and 10.
    SetValue(minValue + (maxValue - minValue) * t);
}
