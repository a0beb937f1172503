// Seeing what a shot is about: walls between the camera and its target fade while they are in the
// way, and a clear-view rig picks a place from which nothing hides its target.
#include <gtest/gtest.h>

#include "camera_fixture.h"
#include "platform/camera/occluder_fade.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"

namespace {

class ClearView : public CameraWorld {
  protected:
    ClearView() { world.AddSystem<PhysicsWorld>(); }

    // A building: a box collider on layer 8 (sized before it is enabled, when its shape is
    // built) and a drawn child with its own material.
    SceneObject& Building(const std::string& name, vec3 position, vec3 size) {
        SceneObject& o = world.CreateObject(name);
        o.layer = 8;
        o.transform().SetPosition(position);
        o.SetActive(false);
        o.AddComponent<BoxCollider>()->size = size;
        SceneObject& body = world.CreateObject(name + "Body");
        body.transform().SetParent(&o.transform());
        auto* r = body.AddComponent<MeshRenderer>();
        auto glass = std::make_shared<Material>("concrete");
        glass->SetColor("_Color", Color{1, 1, 1, 1});
        r->SetSharedMaterials({glass});
        o.SetActive(true);
        return o;
    }
    static float Alpha(SceneObject& building) {
        return building.transform()
            .children()[0]
            ->gameObject()
            .GetComponent<MeshRenderer>()
            ->DrawnMaterial(0)
            ->alpha();
    }
};

TEST_F(ClearView, WallsBetweenTheCameraAndItsTargetFadeWhileTheyAreInTheWay) {
    CameraBrain& brain = MakeBrain();
    auto* fade = brain.gameObject().AddComponent<OccluderFade>();
    fade->occluders = 1 << 8;
    fade->fadedAlpha = 0.25f;
    fade->fadeTime = 0.2f;
    fade->targetRadius = 0;
    fade->eyeRadius = 0;
    SceneObject& hero = Building("Hero", {0, 0, 20}, {2, 2, 2});  // looked at: never faded
    VirtualCamera& rig = MakeRig("Rig", 10, {0, 0, 0});
    rig.LookAt = RefTo(hero);
    SceneObject& near = Building("Near", {0, 0, 6}, {4, 4, 1});
    SceneObject& far = Building("Far", {0, 0, 12}, {4, 4, 1});  // behind the first wall
    SceneObject& aside = Building("Aside", {10, 0, 10}, {4, 4, 1});

    StepSeconds(0.1f);
    EXPECT_GT(Alpha(near), 0.25f) << "on its way out, not popped";
    EXPECT_LT(Alpha(near), 1);
    StepSeconds(0.2f);
    EXPECT_FLOAT_EQ(Alpha(near), 0.25f);
    EXPECT_FLOAT_EQ(Alpha(far), 0.25f) << "the second wall in a row fades too";
    EXPECT_FLOAT_EQ(Alpha(aside), 1) << "out of the way";
    EXPECT_FLOAT_EQ(Alpha(hero), 1) << "what the shot is about";

    near.transform().SetPosition({-10, 0, 6});  // moved out of the way: it comes back
    StepSeconds(0.4f);
    EXPECT_FLOAT_EQ(Alpha(near), 1);
    EXPECT_FLOAT_EQ(Alpha(far), 0.25f);
    fade->SetEnabled(false);
    EXPECT_FLOAT_EQ(Alpha(far), 1) << "switched off, every building looks as authored";
}

// Puffs stack, so a dust cloud in the line of sight thins further than a wall; a cloud at the
// target itself (sparks of a hit) stays as it is.
TEST_F(ClearView, DustRisingInTheLineOfSightThinsOut) {
    CameraBrain& brain = MakeBrain();
    auto* fade = brain.gameObject().AddComponent<OccluderFade>();
    fade->occluders = 1 << 8;
    fade->fadeTime = 0.2f;
    fade->cloudRadius = 6;
    fade->cloudAlpha = 0.1f;
    SceneObject& hero = world.CreateObject("Hero");
    hero.transform().SetPosition({0, 0, 20});
    VirtualCamera& rig = MakeRig("Rig", 10, {0, 10, 0});
    rig.LookAt = RefTo(hero);
    const auto cloud = [&](const std::string& name, vec3 at) {
        SceneObject& o = world.CreateObject(name);
        o.transform().SetPosition(at);
        auto* ps = o.AddComponent<ParticleSystem>();
        ps->loop = true;
        return ps;
    };
    ParticleSystem* between = cloud("Between", {4, 0, 10});  // 4 m off the line, halfway
    ParticleSystem* aside = cloud("Aside", {12, 0, 10});
    ParticleSystem* atHero = cloud("AtHero", {0, 0, 20});

    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(between->opacity, 0.1f);
    EXPECT_FLOAT_EQ(aside->opacity, 1);
    EXPECT_FLOAT_EQ(atHero->opacity, 1);
    between->transform().SetPosition({-20, 0, 10});
    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(between->opacity, 1) << "out of the way again";
}

// Two towers in a row: the preferred side (toward the player) looks at the tower across its
// neighbour, so the rig goes round to a side from which nothing but the tower is in the way.
TEST_F(ClearView, AClearViewRigAvoidsANeighbourOnThePlayersSide) {
    MakeBrain();
    SceneObject& tower = Building("Tower", {0, 0, 0}, {16, 60, 16});
    SceneObject& player = world.CreateObject("Player");
    player.transform().SetPosition({0, 0, -12});  // south of the tower
    SceneObject& rigObject = world.CreateObject("Shot");
    auto* rig = rigObject.AddComponent<ClearViewCamera>();
    rig->LookAt = RefTo(tower);
    rig->Follow = RefTo(player);
    rig->lookAtOffset = {0, 14, 0};
    rig->viewDistance = 40;
    rig->viewHeight = 24;
    rig->collideAgainst = 1 << 8;
    rig->cameraRadius = 2;
    rig->targetRadius = 5;
    const vec3 aim{0, 14, 0};
    const auto seesTower = [&](vec3 eye) {
        RaycastHit hit;
        return Physics::Raycast(eye, aim - eye, hit, 100, 1 << 8) &&
               &hit.collider->gameObject() == &tower;
    };

    Step(2);
    EXPECT_NEAR(math::Distance(rigObject.transform().position(), {0, 24, -40}), 0, 1e-3f)
        << "nothing in the way: straight out on the player's side";

    rigObject.SetActive(false);
    // A taller neighbour round the spot it took, so that spot is inside it.
    SceneObject& neighbour = Building("Neighbour", {0, 0, -40}, {16, 80, 16});
    rigObject.SetActive(true);  // the next shot picks afresh
    Step(2);
    const vec3 eye = rigObject.transform().position();
    EXPECT_TRUE(seesTower(eye)) << eye.x << " " << eye.y << " " << eye.z;
    std::vector<Collider*> around;
    Physics::OverlapSphere(eye, rig->cameraRadius, around, 1 << 8);
    EXPECT_TRUE(around.empty()) << "inside " << around.front()->gameObject().name;
    EXPECT_LT(eye.z, 0) << "still on the player's side of the tower";
    EXPECT_GT(glm::dot(rigObject.transform().forward(), glm::normalize(aim - eye)), 0.999f);

    // A wall across every spot on the player's side: the rig goes round it.
    rigObject.SetActive(false);
    neighbour.SetActive(false);
    Building("Slab", {0, 0, -20}, {120, 80, 4});
    rigObject.SetActive(true);
    Step(2);
    const vec3 round = rigObject.transform().position();
    EXPECT_TRUE(seesTower(round)) << round.x << " " << round.y << " " << round.z;
    EXPECT_GT(round.z, -18) << "on the near side of the slab";
}

}  // namespace
