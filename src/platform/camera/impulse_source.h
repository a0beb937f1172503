// Camera impulses: a source sends a short shake (a hit, an explosion) to every camera brain,
// which offsets its view by the sum of the live impulses until each has died away.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

// The shape of one impulse: it pushes along its velocity, oscillates at `frequency`, holds for
// `sustainTime` and then fades out over `decayTime`.
struct ImpulseDefinition {
    float amplitude = 0.4f;    // metres of offset per unit of velocity
    float frequency = 8;       // oscillations per second
    float sustainTime = 0.1f;  // seconds at full strength
    float decayTime = 0.5f;    // seconds of fade-out after that
    // Metres from the impulse at which a listener no longer feels it (linear fall-off);
    // 0 reaches every listener at full strength.
    float dissipationDistance = 0;

    float duration() const { return sustainTime + decayTime; }
    // The offset `elapsed` seconds after the impulse started, for a listener `distance` away.
    vec3 Signal(vec3 velocity, float elapsed, float distance) const;
};

class ImpulseSource : public Component {
  public:
    ImpulseDefinition impulseDefinition;
    vec3 defaultVelocity{0, -1, 0};

    void GenerateImpulse() { GenerateImpulse(defaultVelocity); }
    void GenerateImpulse(vec3 velocity);  // from this source's position
    void GenerateImpulseAt(vec3 position, vec3 velocity);
    // The default velocity scaled by `force`, for scene events (which pass one number).
    void GenerateImpulseWithForce(float force) { GenerateImpulse(defaultVelocity * force); }
};
