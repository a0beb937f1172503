// The player's input as scene data builds it: the game manager ticks it and runs its Init, the
// touch controls feed it, and it steers the locomotion relative to the camera with the walk/run
// toggle; water volumes force walking and swap the HUD control for the water effect.
#include <gtest/gtest.h>

#include <string>

#include "game/character/character_controller.h"
#include "game/character/controller_input_manager.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_system.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_system.h"
#include "platform/input/touch_controls.h"
#include "platform/physics/physics.h"
#include "support/test_world.h"

namespace {

// The camera looks 80 degrees down and along world +x, so its heading on the ground is +x.
const char* kScene = R"({ "name": "Input", "objects": [
  { "id": "GM", "components": [{ "type": "GameManager", "Player": "#Ape" }] },
  { "id": "HUD", "components": [{ "type": "UIManager", "Controls": ["#RunButton"] }],
    "children": [{ "id": "RunButton", "name": "RunButton" }] },
  { "id": "Cam", "tag": "MainCamera", "position": [0, 20, 0], "rotation": [80, 90, 0] },
  { "id": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
    "components": [{ "type": "BoxCollider", "size": [200, 1, 200] }] },
  { "id": "Pond", "tag": "Water", "position": [0, 1, 40],
    "components": [{ "type": "BoxCollider", "isTrigger": true, "size": [10, 4, 10] }] },
  { "id": "Splash", "active": false },
  { "id": "IdleSound", "components": [{ "type": "AudioSource", "clip": "audio/footstep.wav",
      "loop": true, "playOnAwake": false }] },
  { "id": "RunSound", "components": [{ "type": "AudioSource", "clip": "audio/footstep.wav",
      "loop": true, "playOnAwake": false }] },
  { "id": "Ape", "layer": "Player",
    "components": [
      { "type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.5, "height": 2 },
      { "type": "Rigidbody" },
      { "type": "Animator", "controller": "animation/hero.controller.json" },
      { "type": "CharacterController", "m_Grounder": "characters/ape.grounder.json",
        "GroundMask": ["Ground"], "UseRootMotion": false },
      { "type": "ControllerInputManager", "WaterParticles": "#Splash",
        "Idle": "#IdleSound", "Run": "#RunSound" }] }
] })";

class InputTest : public TestWorld {
  protected:
    InputTest() {
        world.AddSystem<AudioSystem>(true);
        world.AddSystem<TouchControls>();
        world.AddSystem<PhysicsWorld>();
        world.AddSystem<AnimatorSystem>(&world);
        LoadResult r = LoadSceneString(kScene);
        EXPECT_TRUE(r.errors.empty()) << r.errors.front();
        SceneObject* ape = world.Find("Ape");
        input = ape->GetComponent<ControllerInputManager>();
        cc = ape->GetComponent<CharacterController>();
        animator = ape->GetComponent<Animator>();
        controls = TouchControls::Current();
        Step(2);
    }
    void Tap(const char* button) {
        controls->PressButton(button);
        controls->ReleaseButton(button);
    }

    ControllerInputManager* input = nullptr;
    CharacterController* cc = nullptr;
    Animator* animator = nullptr;
    TouchControls* controls = nullptr;
};

// Forward is the camera's heading on the ground, full length however steeply it looks down; the
// toggle halves the stick while walking.
TEST_F(InputTest, StickIsCameraRelativeAndTheToggleHalvesItWhileWalking) {
    ASSERT_TRUE(input->m_Cam);
    controls->SetAxis("Vertical", 1);
    Step();
    EXPECT_NEAR(glm::length(input->m_CamForward), 1, 1e-5f);
    EXPECT_NEAR(input->m_Move.x, 0.5f, 1e-4f);
    EXPECT_NEAR(input->m_Move.z, 0, 1e-4f);
    EXPECT_EQ(input->m_Move.y, 0);

    Tap("Run");
    Step();
    EXPECT_TRUE(input->m_Run);
    EXPECT_NEAR(input->m_Move.x, 1, 1e-4f);
    // Camera right is world -z when it looks along +x.
    controls->SetAxis("Vertical", 0);
    controls->SetAxis("Horizontal", 1);
    Step();
    EXPECT_NEAR(input->m_Move.z, -1, 1e-4f);
}

// Two quick presses toggle twice (the layer shows the release in between, so the second press
// lands two frames after the first) and leave the gait as it was.
TEST_F(InputTest, TwoRunPressesInARowLeaveTheGaitUnchanged) {
    Tap("Run");
    Step();
    EXPECT_TRUE(input->m_Run);
    Tap("Run");
    Step(2);
    EXPECT_FALSE(input->m_Run);
    controls->SetAxis("Vertical", 1);
    Step();
    EXPECT_NEAR(glm::length(input->m_Move), 0.5f, 1e-4f);
}

// With the controls taken away nothing is read: a jump pressed then is gone when they return.
TEST_F(InputTest, JumpPressedWithoutControlIsNotRemembered) {
    input->CanControl = false;
    controls->SetAxis("Vertical", 1);
    Tap("Jump");
    Step();
    EXPECT_EQ(cc->m_ForwardAmount, 0);  // the character got a zero move
    input->CanControl = true;
    Step(3);
    EXPECT_NE(animator->GetCurrentStateName(), "JumpUp");
    EXPECT_NE(animator->GetNextStateName(), "JumpUp");

    // With control the same press jumps.
    Tap("Jump");
    Step();
    EXPECT_EQ(animator->GetNextStateName(), "JumpUp");
}

// The footstep loops follow the player's "Walk": the idle loop while standing or walking, the
// run loop above 0.5, never both.
TEST_F(InputTest, FootstepLoopsFollowTheWalkValue) {
    AudioSource* idle = world.Find("IdleSound")->GetComponent<AudioSource>();
    AudioSource* run = world.Find("RunSound")->GetComponent<AudioSource>();
    EXPECT_TRUE(idle->isPlaying());
    EXPECT_FALSE(run->isPlaying());

    Tap("Run");
    controls->SetAxis("Vertical", 1);
    Step(60);  // "Walk" climbs past 0.5 with its damping
    EXPECT_GT(animator->GetFloat("Walk"), 0.5f);
    EXPECT_FALSE(idle->isPlaying());
    EXPECT_TRUE(run->isPlaying());

    controls->SetAxis("Vertical", 0);
    Step(60);
    EXPECT_TRUE(idle->isPlaying());
    EXPECT_FALSE(run->isPlaying());
}

// Water forces walking and hides the first HUD control; leaving it brings the control back but
// not the running.
TEST_F(InputTest, WaterForcesWalkingAndLeavingItDoesNotRestoreRunning) {
    SceneObject* runButton = world.Find("HUD/RunButton");
    SceneObject* splash = nullptr;
    world.ForEachObject([&](SceneObject& o) {
        if (o.name == "Splash") splash = &o;
    });
    ASSERT_TRUE(runButton && splash);
    Tap("Run");
    Step();
    ASSERT_TRUE(input->m_Run);

    cc->transform().SetPosition({0, 0, 40});
    Step(3);
    EXPECT_FALSE(input->m_Run);
    EXPECT_FALSE(runButton->activeSelf());
    EXPECT_TRUE(splash->activeSelf());

    cc->transform().SetPosition({0, 0, 0});
    Step(3);
    EXPECT_FALSE(input->m_Run);
    EXPECT_TRUE(runButton->activeSelf());
    EXPECT_FALSE(splash->activeSelf());
}

}  // namespace
