// How the brain moves from one live rig to the next: a style (the shape of the move over time)
// and a duration in seconds of the brain's clock.
#pragma once

#include "platform/animation/animation_curve.h"

enum class BlendStyle {
    Cut,        // no blend: the new rig is live at once
    EaseInOut,  // slow out of the old shot and slow into the new one
    EaseIn,     // linear out of the old shot, slow into the new one
    EaseOut,    // slow out of the old shot, linear into the new one
    HardIn,     // slow out of the old shot, arriving hard
    HardOut,    // leaving hard, slow into the new shot
    Linear,
    Custom,  // customCurve, time 0..1 to weight 0..1
};

struct CameraBlendDefinition {
    BlendStyle style = BlendStyle::EaseInOut;
    float time = 2;  // seconds; 0 or less cuts
    AnimationCurve customCurve{{{0, 0}, {1, 1}}};

    CameraBlendDefinition() = default;
    CameraBlendDefinition(BlendStyle s, float t) : style(s), time(t) {}

    bool IsCut() const { return style == BlendStyle::Cut || time <= 0; }
    // The weight of the incoming shot at `t` (0..1 of the blend's time), itself 0..1.
    float Weight(float t) const;
};
