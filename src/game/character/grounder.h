// The ground check of walking characters, a data asset one file of which serves every character
// built alike: short downward rays around the feet; any hit grounds the character and smooths its
// height (and, if asked, its tilt) toward what the rays found.
#pragma once

#include <vector>

#include "platform/core/debug_draw.h"
#include "platform/core/math.h"
#include "platform/physics/layer_mask.h"

class CharacterController;
class Transform;

struct Grounder {
    bool HandleRotation = false;  // also tilt the character toward the average ground normal
    float PositionSpeed = 15;     // 1/seconds: exponential rate of the height snap
    float RotationSpeed = 3;      // 1/seconds: factor of the tilt interpolation
    std::vector<vec3> GroundCheckOffset;  // ray starts in the character's local frame, one per ray
    bool Debuging = false;                // editor ray drawing; nothing in play

    // Casts the rays from `m_GroundCheckDistance` above the feet down to
    // `m_GroundCheckDistanceOffset` below them (triggers ignored) and, when one hits, moves (and
    // may tilt) `m_Transform`. The controller argument is not used.
    bool Grounded(Transform* m_Transform, float m_GroundCheckDistance,
                  float m_GroundCheckDistanceOffset, LayerMask GroundMask,
                  CharacterController* m_CharacterController) const;
    // The same rays as lines for the debug overlay: green when the character stands, red when not.
    void DrawRays(const Transform& m_Transform, float m_GroundCheckDistance,
                  float m_GroundCheckDistanceOffset, bool grounded, DebugLines& out) const;
};
