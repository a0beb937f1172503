// The ground rays and the height and tilt smoothing.
#include "game/character/grounder.h"

#include <algorithm>

#include "game/character/as_methods.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"

namespace {

// The shortest rotation that turns direction `from` onto `to` (both unit length).
quat FromToRotation(vec3 from, vec3 to) {
    const float d = glm::dot(from, to);
    if (d > 1 - 1e-6f) return math::kIdentity;
    // For opposite directions both 1 + d and the cross product vanish, so the formula below has
    // nothing to normalise. A half turn about any perpendicular axis will do; the second choice
    // covers `from` lying along the right axis.
    if (d < -1 + 1e-6f) {
        vec3 axis = glm::cross(math::kRight, from);
        if (glm::dot(axis, axis) < 1e-8f) axis = glm::cross(math::kForward, from);
        return glm::angleAxis(math::kPi, glm::normalize(axis));
    }
    const vec3 c = glm::cross(from, to);
    // Normalising (1 + cos, sin * axis) yields the half angle a quaternion needs: for 90 degrees,
    // (1, 1) becomes (0.707, 0.707), which is the cosine and sine of 45.
    return glm::normalize(quat(1 + d, c.x, c.y, c.z));
}

}  // namespace

// Repeats the ray starts and length used by Grounded; change both together or the overlay shows
// other rays than those cast.
void Grounder::DrawRays(const Transform& m_Transform, float m_GroundCheckDistance,
                        float m_GroundCheckDistanceOffset, bool grounded, DebugLines& out) const {
    const vec3 p = m_Transform.position();
    const quat rotation = m_Transform.rotation();
    const vec3 top(p.x, p.y + m_GroundCheckDistance, p.z);
    const vec3 down = -math::kUp * (m_GroundCheckDistance + m_GroundCheckDistanceOffset);
    const Color c = grounded ? Color{0.2f, 1, 0.2f, 1} : Color{1, 0.2f, 0.2f, 1};
    for (const vec3& offset : GroundCheckOffset) {
        const vec3 start = top + rotation * offset;
        out.Line(start, start + down, c);
    }
}

// Not a pure query: when at least one ray hits, it also moves the transform toward the ground
// height and may tilt it. With no hit the pose stays untouched.
bool Grounder::Grounded(Transform* m_Transform, float m_GroundCheckDistance,
                        float m_GroundCheckDistanceOffset, LayerMask GroundMask,
                        CharacterController*) const {
    if (!m_Transform) return false;
    const vec3 p = m_Transform->position();
    const quat rotation = m_Transform->rotation();
    const vec3 top(p.x, p.y + m_GroundCheckDistance, p.z);
    // With distances 0.2 and 0.1, a ray starts 0.2 above the feet and ends 0.1 below them.
    const float length = m_GroundCheckDistance + m_GroundCheckDistanceOffset;

    // The own height counts once more than there are rays, so a few hits pull only part way.
    float heightSum = p.y;
    vec3 normalSum(0);
    bool any = false;
    for (const vec3& offset : GroundCheckOffset) {
        RaycastHit hit;
        if (Physics::Raycast(top + rotation * offset, -math::kUp, hit, length, GroundMask,
                             QueryTriggerInteraction::Ignore)) {
            heightSum += hit.point.y;
            normalSum += hit.normal;
            any = true;
        } else {
            heightSum += p.y;
        }
    }
    if (!any) return false;

    const float dt = Time::deltaTime();
    const float n = static_cast<float>(GroundCheckOffset.size());
    // With four rays, feet at 0 and two hits at 0.1, this is 0.2 / 5 = 0.04.
    const float average = heightSum / (n + 1);
    m_Transform->SetPosition(vec3(p.x, ASMethods::Damp(p.y, average, PositionSpeed, dt), p.z));

    if (HandleRotation) {
        const vec3 normal = normalSum / n;
        // Opposing normals can cancel out, leaving no direction to normalise.
        if (glm::dot(normal, normal) > 1e-8f) {
            const quat tilt = FromToRotation(m_Transform->up(), glm::normalize(normal));
            // The tilt is measured in world axes, so it multiplies from the left.
            const quat goal = tilt * rotation;
            // The cap stops a long frame from overshooting: speed 10 at 0.2 s would give 2.
            m_Transform->SetRotation(
                math::Slerp(rotation, goal, std::min(dt * RotationSpeed, 1.0f)));
        }
    }
    return true;
}
