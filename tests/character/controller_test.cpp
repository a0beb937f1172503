// The stand-alone mover of test rigs: it faces the ground point under the pointer and moves its
// body with the steering axes at moveSpeed.
#include <gtest/gtest.h>

#include "game/character/controller.h"
#include "platform/input/touch_controls.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_input.h"
#include "support/test_world.h"

namespace {

using ControllerTest = TestWorld;

TEST_F(ControllerTest, FacesThePointerAndMovesWithTheAxes) {
    world.application().screenWidth = 1280;
    world.application().screenHeight = 720;
    TouchControls& controls = world.AddSystem<TouchControls>();
    UiInput& pointer = world.AddSystem<UiInput>();
    world.AddSystem<PhysicsWorld>();
    SceneObject& cam = world.CreateObject("Cam");
    cam.tag = "MainCamera";
    cam.transform().SetPosition({10, 10, 0});
    cam.transform().SetEulerAngles({90, 0, 0});  // straight down
    cam.AddComponent<Camera>();
    SceneObject& rig = world.CreateObject("Rig");
    rig.transform().SetPosition({0, 1, 0});
    rig.AddComponent<SphereCollider>();
    Rigidbody* body = rig.AddComponent<Rigidbody>();
    body->useGravity = false;
    rig.AddComponent<Controller>();

    // The screen's centre lies on the ground straight under the camera, at (10, 0, 0).
    pointer.PointerMove({640, 360});
    Step(2);
    EXPECT_NEAR(rig.transform().forward().x, 1, 1e-3f);

    controls.SetAxis("Vertical", 1);
    controls.SetAxis("Horizontal", 1);
    Step();
    const vec3 from = rig.transform().position();
    StepSeconds(1);
    const vec3 moved = rig.transform().position() - from;
    EXPECT_NEAR(glm::length(moved), 6, 0.3f);  // the diagonal is normalised
    EXPECT_NEAR(moved.x, moved.z, 1e-3f);
}

}  // namespace
