// The math vocabulary of the game: GLM vectors and quaternions under our names, and the space
// convention of the scene data (left-handed, y up, z forward, x right; Euler in degrees, z-x-y).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

using vec2 = glm::vec2;
using vec3 = glm::vec3;
using vec4 = glm::vec4;
using quat = glm::quat;
using mat4 = glm::mat4;

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline const vec3 kUp{0, 1, 0};
inline const vec3 kForward{0, 0, 1};
inline const vec3 kRight{1, 0, 0};
inline const quat kIdentity{1, 0, 0, 0};  // glm takes w first

// Rotation from Euler degrees applied roll (z), then pitch (x), then yaw (y).
quat Euler(vec3 degrees);
// The Euler degrees (each in 0..360) that Euler() turns back into the same rotation.
vec3 ToEuler(quat q);
// The rotation whose +z points along `forward` with `up` as up; identity for a zero direction.
quat LookRotation(vec3 forward, vec3 up = kUp);
quat AngleAxis(float degrees, vec3 axis);
// Lerp with its factor clamped to 0..1, as the game expects of every interpolation.
float Lerp(float a, float b, float t);
vec3 Lerp(vec3 a, vec3 b, float t);
quat Slerp(quat a, quat b, float t);
// What a slerp works out from its two ends alone (the far end on the near side of the sphere,
// the angle between them and its sine), kept for ends that are interpolated again and again,
// such as neighbouring keys of a clip: Slerp(a, Arc(a, b), t) is Slerp(a, b, t) to the bit.
struct SlerpArc {
    quat to{1, 0, 0, 0};
    float angle = 0;
    float sinAngle = 0;
    bool straight = true;  // ends so close that the slerp mixes them linearly
};
SlerpArc Arc(quat a, quat b);
quat Slerp(quat a, const SlerpArc& arc, float t);
float Clamp01(float v);
// Unsigned angle in degrees between two rotations.
float Angle(quat a, quat b);
float Distance(vec3 a, vec3 b);

}  // namespace math
