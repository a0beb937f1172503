// The blend curves.
#include "platform/camera/camera_blend.h"

#include <algorithm>

float CameraBlendDefinition::Weight(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (style) {
        case BlendStyle::Cut:
            return 1;
        case BlendStyle::EaseInOut:
            return t * t * (3 - 2 * t);
        case BlendStyle::EaseIn:  // slope 1 at the start, 0 at the end
            return t + t * t - t * t * t;
        case BlendStyle::EaseOut:  // slope 0 at the start, 1 at the end
            return 2 * t * t - t * t * t;
        case BlendStyle::HardIn:
            return t * t * t;
        case BlendStyle::HardOut: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case BlendStyle::Linear:
            return t;
        case BlendStyle::Custom:  // a curve without keys would never move: linear instead
            return customCurve.keys.empty() ? t : std::clamp(customCurve.Evaluate(t), 0.0f, 1.0f);
    }
    return t;
}
