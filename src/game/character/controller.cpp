// The stand-alone mover: the pointer gives the facing, the steering axes the velocity.
#include "game/character/controller.h"

#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/touch_controls.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_input.h"

namespace {

// The world point at `depth` metres in front of a perspective camera under a screen pixel
// (origin top-left, y down).
vec3 ScreenToWorldPoint(const Camera& camera, vec2 pixel, float depth, vec2 screen) {
    const Transform& cam = camera.transform();
    // The field of view is vertical: only the x offset is scaled by the aspect. At 60 degrees and
    // depth 10 the top edge lies about 5.77 above the centre.
    const float tanHalf = std::tan(camera.fieldOfView * 0.5f * math::kDeg2Rad);
    const float aspect = screen.y > 0 ? screen.x / screen.y : 1.0f;
    // Maps pixels to -1..1: 600 of 800 gives 0.5. A screen without size gives the centre instead
    // of a division by zero.
    const float nx = screen.x > 0 ? pixel.x / screen.x * 2 - 1 : 0.0f;
    const float ny = screen.y > 0 ? 1 - pixel.y / screen.y * 2 : 0.0f;
    const vec3 local(nx * tanHalf * aspect * depth, ny * tanHalf * depth, depth);
    return cam.position() + cam.rotation() * local;
}

}  // namespace

void Controller::Start() {
    body_ = Ref<Rigidbody>(GetComponent<Rigidbody>());
    camera_ = Ref<Camera>(Camera::main());
}

void Controller::Update() {
    if (Camera* cam = camera_.get())
        if (UiInput* pointer = UiInput::Current()) {
            const Application& app = world().application();
            const vec2 screen(static_cast<float>(app.screenWidth),
                              static_cast<float>(app.screenHeight));
            const vec3 p = ScreenToWorldPoint(*cam, pointer->pointerPosition(),
                                              cam->transform().position().y, screen);
            // With a camera looking straight down from height 10, depth 10 puts p at y 0; adding
            // the object's own height keeps the look direction level.
            transform().LookAt(vec3(p.x, p.y + transform().position().y, p.z));
        }
    const TouchControls* in = TouchControls::Current();
    const vec3 steer =
        in ? vec3(in->GetAxisRaw("Horizontal"), 0, in->GetAxisRaw("Vertical")) : vec3(0);
    // Diagonals are no faster: (1, 0, 1) at speed 6 gives about 4.24 per axis. The test keeps a
    // zero vector from being normalised into NaN.
    velocity_ = glm::dot(steer, steer) > 0 ? glm::normalize(steer) * moveSpeed : vec3(0);
}

void Controller::FixedUpdate() {
    // Without a body the object still turns but does not travel.
    if (!body_) return;
    transform().SetPosition(transform().position() + velocity_ * Time::fixedDeltaTime());
}
