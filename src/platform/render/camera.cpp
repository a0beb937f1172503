// The camera component and the lookup of the main camera.
#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/world.h"

Camera* Camera::main() {
    World* w = World::CurrentOrNull();
    if (!w) return nullptr;
    Camera* tagged = nullptr;
    Camera* first = nullptr;
    w->ForEachObject([&](SceneObject& o) {
        if (tagged || !o.activeInHierarchy()) return;
        Camera* c = o.GetComponent<Camera>();
        if (!c || !c->enabled()) return;
        if (o.CompareTag("MainCamera")) tagged = c;
        if (!first) first = c;
    });
    return tagged ? tagged : first;
}

mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    return glm::lookAtLH(t.position(), t.position() + t.forward(), t.up());
}

mat4 Camera::ProjectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(fieldOfView * math::kDeg2Rad, aspect > 0 ? aspect : 1.0f,
                                 nearClipPlane, farClipPlane);
}
