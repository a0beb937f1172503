// The small camera components: pointing a rig at the player and turning toward the camera.
#include <gtest/gtest.h>

#include "camera_fixture.h"
#include "game/camera/camera_helpers.h"
#include "game/character/character_controller.h"
#include "game/core/game_manager.h"
#include "platform/animation/animator.h"

namespace {

using CameraHelpers = CameraWorld;

TEST_F(CameraHelpers, ARigWaitsForTheGameManagerThenTakesThePlayersModel) {
    SceneObject& rigObject = world.CreateObject("Rig");
    auto* rig = rigObject.AddComponent<VirtualCamera>();
    auto* setter = rigObject.AddComponent<CameraTargetSetPlayer>();
    // Turned off before the rig is activated, so that only Follow is filled in and LookAt must
    // stay empty.
    setter->SetLookAt = false;
    rigObject.SetActive(false);
    rigObject.SetActive(true);  // activation starts the wait
    Step(3);
    EXPECT_FALSE(rig->Follow) << "no game manager yet";

    SceneObject& player = world.CreateObject("Player");
    auto* body = player.AddComponent<Animator>();
    SceneObject& model = world.CreateObject("Model", nullptr, &player.transform());
    // The player's own animator and the model's are different objects, so the check on Follow
    // shows that the rig goes through m_Character instead of taking the game manager's Player
    // directly.
    player.AddComponent<CharacterController>()->m_Character =
        Ref<Animator>(model.AddComponent<Animator>());
    world.CreateObject("GameManager").AddComponent<GameManager>()->Player = Ref<Animator>(body);
    Step(2);
    EXPECT_EQ(rig->Follow.get(), &model.transform());
    EXPECT_FALSE(rig->LookAt) << "SetLookAt is off";
}

TEST_F(CameraHelpers, LookAtCameraTurnsEveryFrameOrOnlyAtTheStart) {
    MakeBrain().transform().SetPosition({10, 0, 0});
    for (bool once : {false, true}) {
        SceneObject& sign = world.CreateObject("Sign");
        sign.AddComponent<LookAtCamera>()->lookOnlyOnAwake = once;
        Step();
        // The camera is at +x from the sign, so both kinds face x = 1 first. After the move to -z
        // only the repeating one follows; the other keeps z at 0.
        EXPECT_NEAR(sign.transform().forward().x, 1, 1e-4) << once;
        Camera::main()->transform().SetPosition({0, 0, -10});
        Step();
        EXPECT_NEAR(sign.transform().forward().z, once ? 0 : -1, 1e-4) << once;
        // Put the camera back at +x, where the next pass expects it.
        Camera::main()->transform().SetPosition({10, 0, 0});
        world.DestroyNow(sign);
    }
}

}  // namespace
