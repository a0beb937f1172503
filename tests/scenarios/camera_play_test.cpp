// The camera over whole bot runs: in the city it never enters the ape, and the place on the tower
// the ape is punching is in the picture; in the monster level both fighters stay in view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/autoplay.h"
#include "game/camera/camera_focus.h"
#include "game/camera/camera_manager.h"
#include "game/levels/building.h"
#include "game/ui/ui_manager.h"
#include "platform/animation/animator.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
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

// Whether any renderer of the object draws it solid: a faded occluder lets the view through.
bool DrawnSolid(const SceneObject& object) {
    std::vector<Renderer*> renderers;
    object.GetComponentsInChildren(renderers);
    for (const Renderer* r : renderers)
        for (size_t i = 0; i < r->materialCount(); ++i)
            if (const Material* m = r->DrawnMaterial(i); m && m->alpha() >= 0.999f) return true;
    return false;
}

// The first solid building on the line from `from` to `to`, other than `except`.
const SceneObject* SolidBlocker(vec3 from, vec3 to, int buildings, const SceneObject* except) {
    const vec3 dir = glm::normalize(to - from);
    float left = glm::length(to - from);
    for (int i = 0; i < 8 && left > 0; ++i) {
        RaycastHit hit;
        if (!Physics::Raycast(from, dir, hit, left, buildings, QueryTriggerInteraction::Ignore))
            return nullptr;
        const SceneObject& o = hit.collider->gameObject();
        if (&o != except && DrawnSolid(o)) return &o;
        // A ray that starts inside a box leaves it unreported: on to the next one.
        from = hit.point + dir * 0.05f;
        left -= hit.distance + 0.05f;
    }
    return nullptr;
}

// How many of a 3x3 grid of rays through the view meet a solid wall within `near` metres; all nine
// when the camera is inside one.
int WallShare(const Camera& cam, int buildings, float near) {
    const vec3 eye = cam.transform().position();
    std::vector<Collider*> around;
    Physics::OverlapSphere(eye, 0.3f, around, buildings);
    for (const Collider* c : around)
        if (DrawnSolid(c->gameObject())) return 9;
    const mat4 inverse = glm::inverse(cam.ProjectionMatrix(16.0f / 9.0f) * cam.ViewMatrix());
    int walled = 0;
    for (const float x : {-0.7f, 0.0f, 0.7f})
        for (const float y : {-0.7f, 0.0f, 0.7f}) {
            const glm::vec4 a = inverse * glm::vec4(x, y, -1, 1),
                            b = inverse * glm::vec4(x, y, 1, 1);
            const vec3 dir = glm::normalize(vec3(b) / b.w - vec3(a) / a.w);
            RaycastHit hit;
            if (Physics::Raycast(eye, dir, hit, near, buildings, QueryTriggerInteraction::Ignore) &&
                DrawnSolid(hit.collider->gameObject()))
                ++walled;
        }
    return walled;
}

// Whether solid walls fill the picture: most of the grid meets one within `near` metres.
bool WallFillsTheView(const Camera& cam, int buildings, float near) {
    return WallShare(cam, buildings, near) >= 5;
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
    int frames = 0, inside = 0, punching = 0, framed = 0, ghosted = 0;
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
        const building* punched = PunchedBuilding(world, ape.transform().position(), hit);
        if (!punched) continue;
        ++punching;
        const mat4 vp = cam->ProjectionMatrix(16.0f / 9.0f) * cam->ViewMatrix();
        if (InView(vp, hit)) ++framed;
        // The tower beside the ape is what it punches, not something in the way.
        if (!DrawnSolid(punched->gameObject())) ++ghosted;
    }
    ASSERT_TRUE(ui.MissionCompletePanel->activeInHierarchy()) << "the bot did not finish";
    EXPECT_EQ(inside, 0) << "of " << frames << " frames; closest " << closest
                         << " m from the capsule";
    ASSERT_GT(punching, 0);
    EXPECT_GE(framed, punching * 8 / 10) << framed << " of " << punching << " punching frames";
    EXPECT_LE(ghosted * 10, punching) << "the punched tower faded in " << ghosted << " frames";
    std::printf(
        "camera: %d of %d frames within %.1f m of the capsule (closest %.2f m); tower in view in "
        "%d of %d punching frames, faded in %d\n",
        inside, frames, clearance, closest, framed, punching, ghosted);
    RecordProperty("punching_frames", punching);
    RecordProperty("framed_frames", framed);
}

// Over the whole run: no solid wall fills the picture; while the orbit rig is live the ape is on
// screen, seen from no steeper than 60 degrees, and no solid building stands between the camera
// and its chest; once each collapse's focus shot has blended in, the falling tower is in the
// picture and nothing solid hides it.
TEST_F(CameraPlay, NoBuildingHidesTheApeAndEveryCollapseIsSeen) {
    ASSERT_TRUE(StartLevel(0));
    UIManager& ui = *UIManager::Instance();
    CameraManager& cams = *CameraManager::Instance();
    OrbitCamera* orbit = cams.MainCamera.get();
    ASSERT_NE(orbit, nullptr);
    SceneObject* focusObject = world.Find("TowerFocus");
    ASSERT_NE(focusObject, nullptr);
    CameraFocus* focus = focusObject->GetComponent<CameraFocus>();
    ASSERT_NE(focus, nullptr);
    VirtualCamera* shot = focus->VirtualCameraFocus.get();
    ASSERT_NE(shot, nullptr);
    SceneObject* towers = world.Find("Buildings");
    ASSERT_NE(towers, nullptr);
    const int buildings = 1 << towers->layer;
    const int settle = static_cast<int>(std::ceil(focus->BlendModeStart.time * 60)) + 1;

    int frames = 0, bad = 0, walled = 0;
    int orbitFrames = 0, offScreen = 0, hidden = 0, steep = 0, near = 0;
    int shots = 0, shotFrames = 0, shotBad = 0, orbitAge = 0, shotAge = 0;
    std::vector<int> badPerShot;
    for (int i = 0; i < 200 * 60 && !ui.MissionCompletePanel->activeInHierarchy(); ++i) {
        Step();
        const Camera* cam = Camera::main();
        ASSERT_NE(cam, nullptr);
        const vec3 eye = cam->transform().position();
        const mat4 vp = cam->ProjectionMatrix(16.0f / 9.0f) * cam->ViewMatrix();
        const VirtualCamera* live = cams.CameraBrain->ActiveVirtualCamera();
        orbitAge = live == orbit ? orbitAge + 1 : 0;
        shotAge = live == shot ? shotAge + 1 : 0;
        if (shotAge == 1) {
            ++shots;
            badPerShot.push_back(0);
        }
        ++frames;
        // Blends included: a wall filling the picture 12 m off the lens is never a view.
        bool wrong = WallFillsTheView(*cam, buildings, 12);
        walled += wrong;
        if (shotAge > settle && shot->LookAt.get()) {
            const Transform& tower = *shot->LookAt.get();
            const vec3 aim = tower.position() + shot->lookAtOffset;
            ++shotFrames;
            if (!InView(vp, aim) || SolidBlocker(eye, aim, buildings, &tower.gameObject())) {
                ++shotBad;
                ++badPerShot.back();
                wrong = true;
            }
        }
        if (orbitAge > settle && orbit->LookAt.get()) {
            const vec3 chest = orbit->LookAt.get()->position() + orbit->lookAtOffset;
            ++orbitFrames;
            const bool off = !InView(vp, chest);
            const bool blocked = !off && SolidBlocker(eye, chest, buildings, nullptr);
            const bool down = -cam->transform().forward().y > std::sin(60 * math::kDeg2Rad);
            const bool close = glm::length(chest - eye) < orbit->minDistance - 0.5f;
            offScreen += off;
            hidden += blocked;
            steep += down;
            near += close;
            wrong = wrong || off || blocked || down || close;
        }
        bad += wrong;
    }
    ASSERT_TRUE(ui.MissionCompletePanel->activeInHierarchy()) << "the bot did not finish";
    std::printf(
        "camera: %d bad of %d frames; a wall fills the view in %d; orbit frames %d: ape off screen "
        "%d, hidden by a building %d, steeper than 60 degrees %d, nearer than the minimum %d; "
        "collapse shots %d: %d bad of %d frames\n",
        bad, frames, walled, orbitFrames, offScreen, hidden, steep, near, shots, shotBad,
        shotFrames);
    ASSERT_GT(orbitFrames, 0);
    EXPECT_LE(hidden * 100, orbitFrames * 3) << "a solid building hides the ape";
    EXPECT_LE(offScreen * 100, orbitFrames * 2) << "the ape is out of the picture";
    EXPECT_EQ(steep, 0) << "the camera looks down steeply";
    EXPECT_EQ(near, 0) << "the camera is nearer the ape's chest than its minimum";
    EXPECT_LE(walled * 100, frames) << "a wall fills the picture";
    EXPECT_EQ(shots, 10) << "one focus shot per collapse";
    for (size_t s = 0; s < badPerShot.size(); ++s)
        EXPECT_EQ(badPerShot[s], 0) << "collapse shot " << s << ": the tower hidden or out of view";
}

// Level 4's fight, played by the bot through its win: the camera keeps out of both fighters, and
// while they fight no solid wall fills the picture or a third of it, hides either of them, and
// the monster is on screen.
TEST_F(CameraPlay, TheLizardFightIsSeenPastTheTowers) {
    ASSERT_TRUE(StartLevel(4));
    UIManager& ui = *UIManager::Instance();
    CameraManager& cams = *CameraManager::Instance();
    OrbitCamera* orbit = cams.MainCamera.get();
    ASSERT_NE(orbit, nullptr);
    SceneObject* lizard = world.Find("Level4/Monster/Lizard");
    ASSERT_NE(lizard, nullptr);
    SceneObject& ape = player();
    const Collider* bodies[] = {ape.GetComponent<Collider>(), lizard->GetComponent<Collider>()};
    ASSERT_TRUE(bodies[0] && bodies[1]);
    SceneObject* towers = world.Find("Buildings");
    ASSERT_NE(towers, nullptr);
    const int buildings = 1 << towers->layer;
    const float clearance = 0.3f;  // metres the camera keeps off a capsule's surface
    int fight = 0, inside = 0, walled = 0, third = 0, apeHidden = 0, lizardOff = 0,
        lizardHidden = 0;
    float closest = INFINITY;
    for (int i = 0; i < 150 * 60 && !ui.MissionCompletePanel->activeInHierarchy(); ++i) {
        Step();
        const Camera* cam = Camera::main();
        ASSERT_NE(cam, nullptr);
        const vec3 eye = cam->transform().position();
        for (const Collider* b : bodies) {
            const float gap = glm::length(Physics::ClosestPoint(*b, eye) - eye);
            closest = std::min(closest, gap);
            inside += gap < clearance;
        }
        const vec3 a = ape.transform().position(), l = lizard->transform().position();
        if (glm::distance(a, l) > 20 || cams.CameraBrain->ActiveVirtualCamera() != orbit) continue;
        ++fight;
        const mat4 vp = cam->ProjectionMatrix(16.0f / 9.0f) * cam->ViewMatrix();
        const vec3 apeChest = a + vec3{0, 4, 0}, lizardChest = l + vec3{0, 3.5f, 0};
        const int share = WallShare(*cam, buildings, 12);
        walled += share >= 5;
        third += share >= 3;
        apeHidden += SolidBlocker(eye, apeChest, buildings, nullptr) != nullptr;
        const bool off = !InView(vp, lizardChest);
        lizardOff += off;
        lizardHidden += !off && SolidBlocker(eye, lizardChest, buildings, nullptr) != nullptr;
    }
    ASSERT_TRUE(ui.MissionCompletePanel->activeInHierarchy()) << "the bot did not win";
    std::printf(
        "level 4 camera: %d fight frames; within %.1f m of a body %d (closest %.2f m); a wall "
        "fills "
        "the view %d, a third of it %d; ape hidden %d; lizard off screen %d, hidden %d\n",
        fight, clearance, inside, closest, walled, third, apeHidden, lizardOff, lizardHidden);
    ASSERT_GT(fight, 0);
    EXPECT_EQ(inside, 0) << "the camera went into a fighter";
    EXPECT_LE(walled * 100, fight) << "a wall fills the picture";
    EXPECT_LE(third * 100, fight * 3) << "a wall beside the lens takes a third of the picture";
    EXPECT_LE(apeHidden * 100, fight * 2) << "a solid building hides the ape";
    EXPECT_LE(lizardOff * 100, fight * 2) << "the monster is out of the picture";
    EXPECT_LE(lizardHidden * 100, fight * 2) << "a solid building hides the monster";
}

}  // namespace
