// The shipped gameplay scene's camera: the brain shows the orbit rig around the player.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "camera_fixture.h"
#include "game/camera/camera_focus.h"
#include "game/camera/camera_manager.h"
#include "game/core/game_manager.h"
#include "platform/animation/animator.h"

namespace {

using ShippedCamera = CameraWorld;

// Loads the real scene file into the fixture's world, runs it for half a second, then reads the
// result through the singletons that come up with the scene. ASSERT guards each pointer before it
// is followed; EXPECT lets the remaining checks run on.
TEST_F(ShippedCamera, TheOrbitRigFramesThePlayerAndTheFocusShotIsReady) {
    std::ifstream file("content/scenes/gameplay.json");
    ASSERT_TRUE(file) << "run from the repository root";
    std::stringstream text;
    text << file.rdbuf();
    const LoadResult r = LoadSceneString(text.str());
    // The message is evaluated only on failure, so front() never meets an empty list.
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    StepSeconds(0.5f);

    CameraManager* m = CameraManager::Instance();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->CameraBrain && m->MainCamera && m->DefaultCameraShaker);
    EXPECT_EQ(&m->CameraBrain->gameObject(), world.FindWithTag("MainCamera"));
    EXPECT_EQ(m->CameraBrain->ActiveVirtualCamera(), m->MainCamera.get());
    const Transform* followed = m->MainCamera->Follow.get();
    ASSERT_NE(followed, nullptr);
    const Animator* player = GameManager::Instance()->Player.get();
    ASSERT_NE(player, nullptr);
    // The rig may follow the player's own transform or a point below it in the hierarchy.
    EXPECT_TRUE(followed == &player->transform() || followed->IsChildOf(&player->transform()));

    const Transform& eye = m->CameraBrain->transform();
    const float distance = math::Distance(eye.position(), followed->position());
    EXPECT_GT(distance, 3.0f);
    EXPECT_LT(distance, 30.0f);
    const vec3 toPlayer = glm::normalize(followed->position() - eye.position());
    // The dot product of unit vectors is the cosine of the angle between them: 0.8 allows about 37
    // degrees off the view axis.
    EXPECT_GT(glm::dot(eye.forward(), toPlayer), 0.8f) << "the player is in view";

    // Ready means present but switched off, as the brain passes over inactive rigs.
    ASSERT_NE(CameraFocus::Instance(), nullptr);
    EXPECT_FALSE(CameraFocus::Instance()->VirtualCameraFocus->gameObject().activeSelf());
}

}  // namespace
