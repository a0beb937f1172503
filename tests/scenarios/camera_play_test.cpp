// The camera over a whole bot run of the city: it never enters the ape, and the place on the tower
// the ape is punching is in the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/autoplay.h"
#include "game/levels/building.h"
#include "game/ui/ui_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "play_fixture.h"

namespace {

class CameraPlay : public PlayWorld {
  protected:
    CameraPlay() { world.AddSystem<AutoplayBot>(world); }
};

// Whether the point lies in the view volume.
bool InView(const mat4& viewProjection, vec3 point) {
    const glm::vec4 c = viewProjection * glm::vec4(point, 1);
    return c.w > 0 && std::abs(c.x) <= c.w && std::abs(c.y) <= c.w && c.z >= -c.w && c.z <= c.w;
}

// The standing building nearest the ape, when its wall is within punching reach, and the point of
// its wall the fists meet.
building* PunchedBuilding(World& world, vec3 ape, vec3& hitPoint) {
    std::vector<building*> all;
    world.FindAll(all);
    building* best = nullptr;
    float bestDistance = 6;  // metres from the ape's axis to the wall
    for (building* b : all) {
        if (b->BuildingDestroyed) continue;
        if (auto* box = b->GetComponent<Collider>()) {
            const vec3 p = Physics::ClosestPoint(*box, ape + vec3{0, 3, 0});
            const float d = glm::length(vec3{p.x - ape.x, 0, p.z - ape.z});
            if (d < bestDistance) {
                bestDistance = d;
                best = b;
                hitPoint = p;
            }
        }
    }
    return best;
}

TEST_F(CameraPlay, TheCameraStaysOutOfTheApeAndFramesTheTowerItPunches) {
    ASSERT_TRUE(StartLevel(0));
    SceneObject& ape = player();
    auto* capsule = ape.GetComponent<Collider>();
    ASSERT_NE(capsule, nullptr);
    Animator* animator = ape.GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    UIManager& ui = *UIManager::Instance();
    const float clearance = 0.3f;  // metres the camera keeps off the capsule's surface
    int frames = 0, inside = 0, punching = 0, framed = 0;
    float closest = INFINITY;
    for (int i = 0; i < 200 * 60 && !ui.MissionCompletePanel->activeInHierarchy(); ++i) {
        Step();
        const Camera* cam = Camera::main();
        ASSERT_NE(cam, nullptr);
        const vec3 eye = cam->transform().position();
        const float gap = glm::length(Physics::ClosestPoint(*capsule, eye) - eye);
        closest = std::min(closest, gap);
        ++frames;
        if (gap < clearance) ++inside;
        if (!animator->GetBool("IsAttacking")) continue;
        vec3 hit{0};
        if (!PunchedBuilding(world, ape.transform().position(), hit)) continue;
        ++punching;
        const mat4 vp = cam->ProjectionMatrix(16.0f / 9.0f) * cam->ViewMatrix();
        if (InView(vp, hit)) ++framed;
    }
    ASSERT_TRUE(ui.MissionCompletePanel->activeInHierarchy()) << "the bot did not finish";
    EXPECT_EQ(inside, 0) << "of " << frames << " frames; closest " << closest
                         << " m from the capsule";
    ASSERT_GT(punching, 0);
    EXPECT_GE(framed, punching * 8 / 10) << framed << " of " << punching << " punching frames";
    std::printf(
        "camera: %d of %d frames within %.1f m of the capsule (closest %.2f m); tower in view in "
        "%d of %d punching frames\n",
        inside, frames, clearance, closest, framed, punching);
    RecordProperty("punching_frames", punching);
    RecordProperty("framed_frames", framed);
}

}  // namespace
