// Impulse signals and their delivery to the brains.
#include "platform/camera/impulse_source.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/camera_brain.h"
#include "platform/core/transform.h"

vec3 ImpulseDefinition::Signal(vec3 velocity, float elapsed, float distance) const {
    if (elapsed < 0 || elapsed >= duration()) return vec3{0};
    float envelope = 1;
    if (elapsed > sustainTime && decayTime > 0) {
        const float u = (elapsed - sustainTime) / decayTime;
        envelope = (1 - u) * (1 - u);  // eases out: no visible stop at the end
    }
    if (dissipationDistance > 0) envelope *= std::max(0.0f, 1 - distance / dissipationDistance);
    // Cosine: the first push goes along the velocity (a hit from above shakes down first).
    const float wave = std::cos(2 * math::kPi * frequency * elapsed);
    return velocity * (amplitude * envelope * wave);
}

void ImpulseSource::GenerateImpulse(vec3 velocity) {
    GenerateImpulseAt(transform().position(), velocity);
}

void ImpulseSource::GenerateImpulseAt(vec3 position, vec3 velocity) {
    for (CameraBrain* brain : CameraBrain::Active())
        if (&brain->world() == &world()) brain->AddImpulse(impulseDefinition, position, velocity);
}
