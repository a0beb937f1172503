// The camera component and the lookup of the main camera.
#include "platform/render/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/world.h"

// Picks the camera a frame is seen through and converts between world space, clip space and
// pixels. ScreenPointToRay and WorldToScreenPoint undo each other through the same tangent of half
// the vertical field of view, so a change to one needs its mirror in the other. Neither looks at
// the clip planes, which only shape ProjectionMatrix.
Camera* Camera::main() {
    World* w = World::CurrentOrNull();
    if (!w) return nullptr;
    // From the live cameras (look-ats and screen probes ask every frame); an object counts by its
    // first camera, as a lookup by component would find it.
    Camera* first = nullptr;
    for (Camera* c : w->Live<Camera>()) {
        SceneObject& o = c->gameObject();
        if (o.GetComponent<Camera>() != c) continue;
        if (o.CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    return glm::lookAtLH(t.position(), t.position() + t.forward(), t.up());
}

mat4 Camera::ProjectionMatrix(float aspect) const {
    // The NO form maps depth to -1..1, OpenGL's default clip range. An aspect of zero or less
    // becomes 1.
    return glm::perspectiveLH_NO(fieldOfView * math::kDeg2Rad, aspect > 0 ? aspect : 1.0f,
                                 nearClipPlane, farClipPlane);
}

void Camera::ScreenPointToRay(vec2 screen, vec2 screenSize, vec3& origin, vec3& direction) const {
    const Transform& t = transform();
    const float w = screenSize.x > 0 ? screenSize.x : 1.0f;
    const float h = screenSize.y > 0 ? screenSize.y : 1.0f;
    const float halfHeight = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    // On an 800 by 600 screen with a 90 degree lens halfHeight is 1, so pixel (800, 300) gives x =
    // 1.333 and y = 0.
    const float x = (2 * screen.x / w - 1) * halfHeight * (w / h);
    const float y = (1 - 2 * screen.y / h) * halfHeight;
    origin = t.position();
    direction = glm::normalize(t.rotation() * vec3(x, y, 1));
}

bool Camera::WorldToScreenPoint(vec3 world, vec2 screenSize, vec2& screen) const {
    const Transform& t = transform();
    const vec3 local = glm::inverse(t.rotation()) * (world - t.position());
    // Also rejects points level with the eye, where the divisions below would blow up.
    if (local.z <= 1e-6f) return false;
    const float w = screenSize.x > 0 ? screenSize.x : 1.0f;
    const float h = screenSize.y > 0 ? screenSize.y : 1.0f;
    const float halfHeight = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    const float x = local.x / (local.z * halfHeight * (w / h));
    const float y = local.y / (local.z * halfHeight);
    screen = {(x + 1) * 0.5f * w, (1 - y) * 0.5f * h};
    return true;
}
