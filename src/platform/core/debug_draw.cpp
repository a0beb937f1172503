// Line shapes of the debug overlay.
#include "platform/core/debug_draw.h"

#include <cmath>

// Builds boxes, spheres and capsules out of straight segments, which all enter the list through
// Line. Sphere and Capsule draw their rings with Circle. Box numbers its corners so that bits 0, 1
// and 2 of the index choose the sign on x, y and z: corner 5 is (+x, -y, +z) before rotation.
void DebugLines::Box(vec3 center, quat rotation, vec3 h, Color c) {
    vec3 corner[8];
    for (int i = 0; i < 8; ++i)
        corner[i] =
            center + rotation * vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    // Corners that differ in one bit share an edge.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) Line(corner[i], corner[i | bit], c);
}

// `u` and `v` must be perpendicular unit vectors, or the ring is skewed. Its 24 chords span 15
// degrees each, and the last ends after a full turn, where the first began.
void DebugLines::Circle(vec3 center, vec3 u, vec3 v, float radius, Color c) {
    constexpr int kSteps = 24;
    vec3 last = center + u * radius;
    for (int i = 1; i <= kSteps; ++i) {
        const float a = 2 * math::kPi * static_cast<float>(i) / kSteps;
        const vec3 p = center + (u * std::cos(a) + v * std::sin(a)) * radius;
        Line(last, p, c);
        last = p;
    }
}

void DebugLines::Sphere(vec3 center, float radius, Color c) {
    Circle(center, math::kRight, math::kUp, radius, c);
    Circle(center, math::kRight, math::kForward, radius, c);
    Circle(center, math::kUp, math::kForward, radius, c);
}

void DebugLines::Capsule(vec3 a, vec3 b, float radius, Color c) {
    vec3 axis = b - a;
    const float len = glm::length(axis);
    // Coincident ends give no direction and would divide by zero; up stands in, and the shape
    // becomes a sphere.
    axis = len > 1e-6f ? axis / len : math::kUp;
    // The helper must not lie near the axis, or the cross product would shrink to nothing: a
    // vertical axis takes right.
    const vec3 helper = std::abs(axis.y) < 0.9f ? math::kUp : math::kRight;
    const vec3 u = glm::normalize(glm::cross(axis, helper)), v = glm::cross(axis, u);
    Circle(a, u, v, radius, c);
    Circle(b, u, v, radius, c);
    // The caps' outlines in two planes through the axis.
    Circle(a, u, axis, radius, c);
    Circle(b, u, axis, radius, c);
    Circle(a, v, axis, radius, c);
    Circle(b, v, axis, radius, c);
    for (const vec3& side : {u, -u, v, -v}) Line(a + side * radius, b + side * radius, c);
}
