// Line renderer points.
#include "platform/render/line_renderer.h"

#include "platform/core/transform.h"

// Resizes, writes and reads the ribbon's points behind bounds checks, so a bad index writes
// nothing and reads as the origin; without useWorldSpace that origin still goes through the
// transform and comes out as the object's own position.
void LineRenderer::SetPositionCount(int count) {
    if (count < 0) count = 0;
    const vec3 fill = positions.empty() ? vec3(0) : positions.back();
    positions.resize(static_cast<size_t>(count), fill);
}

void LineRenderer::SetPosition(int index, vec3 position) {
    if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = position;
}

vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions[static_cast<size_t>(index)] : vec3(0);
}

vec3 LineRenderer::WorldPosition(int index) const {
    const vec3 p = GetPosition(index);
    return useWorldSpace ? p : transform().TransformPoint(p);
}
