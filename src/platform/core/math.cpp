// Space convention helpers; the numbers match the scene data's authoring tool.
#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace math {

quat AngleAxis(float degrees, vec3 axis) {
    return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

quat Euler(vec3 d) {
    // Applied to a vector: z first, then x, then y.
    return AngleAxis(d.y, kUp) * AngleAxis(d.x, kRight) * AngleAxis(d.z, kForward);
}

vec3 ToEuler(quat q) {
    // Inverse of Euler(): R = Ry * Rx * Rz.
    const mat4 m = glm::mat4_cast(glm::normalize(q));
    // m[col][row]; element (row 1, col 2) = -sin(x), and row 1 of columns 0 and 1 is
    // cos(x) * (sin(z), cos(z)). Pitch from atan2 of both stays exact near +-90 degrees, where
    // asin alone is off by tenths of a degree.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    const float cx = std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1]);
    float x = std::atan2(sx, cx);
    float y, z;
    if (cx > 1e-5f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: fold roll into yaw
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        if (deg >= 359.9995f) deg = 0;
        return deg;
    };
    return {wrap(x * kRad2Deg), wrap(y * kRad2Deg), wrap(z * kRad2Deg)};
}

quat LookRotation(vec3 forward, vec3 up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return kIdentity;
    const vec3 z = forward / len;
    vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Looking straight up or down: any heading will do, keep x right.
        x = glm::cross(vec3(0, 0, z.y > 0 ? -1.0f : 1.0f), z);
        if (glm::length(x) < 1e-6f) x = kRight;
    }
    x = glm::normalize(x);
    const vec3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
vec3 Lerp(vec3 a, vec3 b, float t) {
    return a + (b - a) * Clamp01(t);
}
quat Slerp(quat a, quat b, float t) {
    return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

// The two halves of glm::slerp, operation for operation.
SlerpArc Arc(quat a, quat b) {
    SlerpArc arc;
    arc.to = b;
    float cosTheta = glm::dot(a, b);
    if (cosTheta < 0.0f) {
        arc.to = -b;
        cosTheta = -cosTheta;
    }
    arc.straight = cosTheta > 1.0f - glm::epsilon<float>();
    if (!arc.straight) {
        arc.angle = std::acos(cosTheta);
        arc.sinAngle = std::sin(arc.angle);
    }
    return arc;
}

quat Slerp(quat a, const SlerpArc& arc, float t) {
    t = Clamp01(t);
    const quat& z = arc.to;
    if (arc.straight)
        return glm::normalize(quat(glm::mix(a.w, z.w, t), glm::mix(a.x, z.x, t),
                                   glm::mix(a.y, z.y, t), glm::mix(a.z, z.z, t)));
    return glm::normalize((std::sin((1.0f - t) * arc.angle) * a + std::sin(t * arc.angle) * z) /
                          arc.sinAngle);
}

float Angle(quat a, quat b) {
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

float Distance(vec3 a, vec3 b) {
    return glm::length(a - b);
}

}  // namespace math
