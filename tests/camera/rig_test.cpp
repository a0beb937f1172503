// The camera brain's choice of rig and its blends, orbit rigs' axes and camera impulses.
#include <gtest/gtest.h>

#include "camera_fixture.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"

namespace {

using Rigs = CameraWorld;

// A box collider of `size` on `layer`: sized before it is enabled, which is when the physics
// world builds its shape.
SceneObject& Box(World& world, const std::string& name, vec3 position, vec3 size, int layer) {
    SceneObject& o = world.CreateObject(name);
    o.layer = layer;
    o.transform().SetPosition(position);
    o.SetActive(false);
    o.AddComponent<BoxCollider>()->size = size;
    o.SetActive(true);
    return o;
}

// An orbit rig 10 m behind `hero` at the middle ring's height, its heading held still.
OrbitCamera& OrbitBehind(World& world, SceneObject& hero) {
    auto* orbit = world.CreateObject("Orbit").AddComponent<OrbitCamera>();
    orbit->Follow = RefTo(hero);
    orbit->MiddleRig = {0, 10};
    orbit->m_XAxis.m_MaxSpeed = 0;
    return *orbit;
}

TEST_F(Rigs, TheLiveRigIsTheHighestPriorityThenTheLatestActivated) {
    CameraBrain& brain = MakeBrain();
    VirtualCamera& a = MakeRig("A", 10, {1, 0, 0});
    VirtualCamera& low = MakeRig("Low", 5, {2, 0, 0});
    Step();
    EXPECT_EQ(brain.ActiveVirtualCamera(), &a);
    EXPECT_EQ(Where(brain), vec3(1, 0, 0));

    VirtualCamera& b = MakeRig("B", 10, {3, 0, 0});  // same priority, activated later
    Step();
    EXPECT_EQ(brain.ActiveVirtualCamera(), &b);

    a.gameObject().SetActive(false);
    a.gameObject().SetActive(true);  // re-activation makes it the latest again
    Step();
    EXPECT_EQ(brain.ActiveVirtualCamera(), &a);

    a.SetEnabled(false);
    b.gameObject().SetActive(false);
    Step();
    EXPECT_EQ(brain.ActiveVirtualCamera(), &low);
    EXPECT_EQ(Where(brain), vec3(2, 0, 0));

    low.Priority = -1;
    b.gameObject().SetActive(true);
    b.Priority = -5;
    Step();
    EXPECT_EQ(brain.ActiveVirtualCamera(), &low) << "priorities compare as numbers, below 0 too";

    low.gameObject().SetActive(false);
    b.gameObject().SetActive(false);
    Step();
    EXPECT_EQ(brain.ActiveVirtualCamera(), nullptr);
    EXPECT_EQ(Where(brain), vec3(2, 0, 0)) << "with no rig the camera stays where it was";
}

TEST_F(Rigs, BlendsMoveThePoseAndLensOverTheBlendTime) {
    CameraBrain& brain = MakeBrain({BlendStyle::Linear, 1});
    VirtualCamera& a = MakeRig("A", 10, {0, 0, 0}, 40);
    Step();
    VirtualCamera& b = MakeRig("B", 20, {10, 0, 0}, 60);
    b.transform().SetRotation(math::Euler({0, 90, 0}));
    Step();  // the blend starts from what was on screen
    EXPECT_TRUE(brain.IsBlending());
    EXPECT_NEAR(Where(brain).x, 0, 1e-4);
    StepSeconds(0.5f);
    EXPECT_NEAR(Where(brain).x, 5, 0.2f);
    EXPECT_NEAR(brain.GetComponent<Camera>()->fieldOfView, 50, 0.5f);
    EXPECT_NEAR(math::Angle(brain.transform().rotation(), math::Euler({0, 45, 0})), 0, 2);
    StepSeconds(0.55f);
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_EQ(Where(brain), vec3(10, 0, 0));
    EXPECT_FLOAT_EQ(brain.GetComponent<Camera>()->fieldOfView, 60);

    // A cut, and a blend of no time, switch at once.
    for (CameraBlendDefinition cut : {CameraBlendDefinition{BlendStyle::Cut, 3},
                                      CameraBlendDefinition{BlendStyle::EaseInOut, 0}}) {
        brain.defaultBlend = cut;
        b.gameObject().SetActive(false);
        Step();
        EXPECT_EQ(Where(brain), vec3(0, 0, 0));
        b.gameObject().SetActive(true);
        Step();
        EXPECT_EQ(Where(brain), vec3(10, 0, 0));
    }
    (void)a;
}

TEST_F(Rigs, AnInterruptedBlendGoesOnFromWhereTheCameraIs) {
    CameraBrain& brain = MakeBrain({BlendStyle::Linear, 1});
    MakeRig("A", 10, {0, 0, 0});
    Step();
    MakeRig("B", 20, {10, 0, 0});
    StepSeconds(0.5f);
    const vec3 midway = Where(brain);
    MakeRig("C", 30, {0, 10, 0});
    Step();
    EXPECT_LT(math::Distance(Where(brain), midway), 0.2f) << "no jump when a third rig cuts in";
    StepSeconds(1.1f);
    EXPECT_EQ(Where(brain), vec3(0, 10, 0));
}

TEST_F(Rigs, BlendStylesShapeTheWeight) {
    struct Case {
        BlendStyle style;
        float at, lowest, highest;
    };
    const Case cases[] = {
        {BlendStyle::Linear, 0.25f, 0.25f, 0.25f},
        {BlendStyle::EaseInOut, 0.5f, 0.5f, 0.5f},
        {BlendStyle::EaseInOut, 0.25f, 0.1f, 0.2f},
        {BlendStyle::EaseIn, 0.1f, 0.1f, 0.12f},
        {BlendStyle::EaseIn, 0.9f, 0.98f, 1},
        {BlendStyle::EaseOut, 0.1f, 0, 0.02f},
        {BlendStyle::HardIn, 0.5f, 0.1f, 0.15f},
        {BlendStyle::HardOut, 0.5f, 0.85f, 0.9f},
        {BlendStyle::Cut, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const CameraBlendDefinition d{c.style, 1};
        EXPECT_GE(d.Weight(c.at), c.lowest - 1e-5f) << int(c.style) << " at " << c.at;
        EXPECT_LE(d.Weight(c.at), c.highest + 1e-5f) << int(c.style) << " at " << c.at;
        if (c.style != BlendStyle::Cut) {
            EXPECT_FLOAT_EQ(d.Weight(0), 0) << int(c.style);
            EXPECT_FLOAT_EQ(d.Weight(1), 1) << int(c.style);
        }
    }
    CameraBlendDefinition custom{BlendStyle::Custom, 1};
    custom.customCurve = AnimationCurve({{0, 0}, {0.5f, 0.9f}, {1, 1}});
    EXPECT_NEAR(custom.Weight(0.5f), 0.9f, 1e-5);
    custom.customCurve = AnimationCurve({{0, -1}, {1, 3}});
    EXPECT_FLOAT_EQ(custom.Weight(0), 0) << "a curve outside 0..1 is held inside it";
    EXPECT_FLOAT_EQ(custom.Weight(1), 1);
    custom.customCurve = AnimationCurve();
    EXPECT_FLOAT_EQ(custom.Weight(0.3f), 0.3f) << "a curve without keys blends linearly";
}

TEST_F(Rigs, UpdateMethodsChooseWhenTheCameraMoves) {
    CameraBrain& brain = MakeBrain();
    VirtualCamera& a = MakeRig("A", 10, {0, 0, 0});
    Step();
    brain.updateMethod = CameraBrain::UpdateMethod::ManualUpdate;
    a.transform().SetPosition({5, 0, 0});
    Step(3);
    EXPECT_EQ(Where(brain), vec3(0, 0, 0));
    brain.ManualUpdate();
    EXPECT_EQ(Where(brain), vec3(5, 0, 0));

    brain.updateMethod = CameraBrain::UpdateMethod::FixedUpdate;
    a.transform().SetPosition({6, 0, 0});
    Time::SetTimeScale(0);  // no physics steps run while time stands still
    Step(3);
    EXPECT_EQ(Where(brain), vec3(5, 0, 0));
    Time::SetTimeScale(1);
    Step(3);
    EXPECT_EQ(Where(brain), vec3(6, 0, 0));
}

TEST_F(Rigs, AFollowingRigKeepsItsOffsetAndFacesItsTarget) {
    CameraBrain& brain = MakeBrain();
    SceneObject& hero = world.CreateObject("Hero");
    VirtualCamera& rig = MakeRig("Rig", 10, {0, 0, 0});
    rig.Follow = RefTo(hero);
    rig.LookAt = RefTo(hero);
    rig.followOffset = {0, 0, -5};
    rig.followDamping = 1;
    Step();
    EXPECT_EQ(Where(brain), vec3(0, 0, -5)) << "a rig going live starts on its target";
    hero.transform().SetPosition({10, 0, 0});
    Step();
    EXPECT_GT(Where(brain).x, 0.0f);
    EXPECT_LT(Where(brain).x, 5.0f) << "damped";
    StepSeconds(2);
    EXPECT_NEAR(Where(brain).x, 10, 0.01f);
    EXPECT_NEAR(math::Angle(brain.transform().rotation(), math::kIdentity), 0, 0.5f);
}

TEST_F(Rigs, OrbitAxesTakeTheNamedTouchAxisOrTheValueFromCode) {
    MakeBrain();
    SceneObject& hero = world.CreateObject("Hero");
    hero.transform().SetPosition({0, 0, 10});
    SceneObject& o = world.CreateObject("Orbit");
    auto* orbit = o.AddComponent<OrbitCamera>();
    orbit->Follow = RefTo(hero);
    orbit->MiddleRig = {2, 4};
    orbit->m_XAxis.m_MaxSpeed = 90;
    input.defaultAxisSensitivity = 0;  // the stick as written, to count degrees exactly

    orbit->m_XAxis.m_InputAxisName = "Mouse X";
    input.SetAxis("Mouse X", 1);
    Step();  // the first frame only takes the rig live
    StepSeconds(1);
    EXPECT_NEAR(orbit->m_XAxis.Value, 90, 2);
    // Heading 90: the camera sits west of the target and looks east.
    EXPECT_NEAR(math::Distance(o.transform().position(), {-4, 2, 10}), 0, 0.2f);
    EXPECT_NEAR(o.transform().forward().x, 0.9f, 0.1f);

    orbit->m_XAxis.m_InputAxisName.clear();  // now only code drives it
    orbit->m_XAxis.m_InputAxisValue = -1;
    StepSeconds(1);
    EXPECT_NEAR(orbit->m_XAxis.Value, 0, 3);

    orbit->m_XAxis.Value = 170;
    orbit->m_XAxis.m_InputAxisValue = 1;
    StepSeconds(0.5f);
    EXPECT_NEAR(orbit->m_XAxis.Value, -145, 3) << "the heading wraps";

    orbit->m_YAxis.m_InputAxisValue = -1;  // inverted by default: down raises the camera
    StepSeconds(2);
    EXPECT_FLOAT_EQ(orbit->m_YAxis.Value, 1) << "the vertical axis stops at the top ring";
    EXPECT_NEAR(o.transform().position().y, orbit->TopRig.m_Height, 1e-3);
}

TEST_F(Rigs, AnOrbitStopsInFrontOfWhatItCollidesWith) {
    world.AddSystem<PhysicsWorld>();
    MakeBrain();
    SceneObject& hero = world.CreateObject("Hero");
    OrbitCamera* orbit = &OrbitBehind(world, hero);
    SceneObject& wall = world.CreateObject("Wall");
    wall.layer = 8;
    wall.transform().SetPosition({0, 0, -5});
    wall.AddComponent<BoxCollider>()->size = {10, 10, 1};
    struct Case {
        int mask;
        float z;
    };
    for (Case c : {Case{0, -10}, Case{1 << 8, -4.2f}, Case{1 << 3, -10}}) {
        orbit->collideAgainst = c.mask;
        Step(2);
        EXPECT_NEAR(orbit->transform().position().z, c.z, 1e-3) << "mask " << c.mask;
        EXPECT_NEAR(orbit->transform().forward().z, 1, 1e-4) << "still facing the target";
    }
}

// The fault a player met: backed against a tower, the pull-in brought the camera into the ape;
// craning over the wall instead looked straight down at it. The camera holds its minimum on the
// ring's own height (the occluder fade shows the wall through) and stays out of bodies.
TEST_F(Rigs, AnOrbitKeepsItsDistanceAtItsHeightAndNeverEntersABody) {
    world.AddSystem<PhysicsWorld>();
    MakeBrain();
    SceneObject& hero = Box(world, "Hero", {0, 0, 0}, {2, 2, 2}, 6);  // round the followed body
    OrbitCamera* orbit = &OrbitBehind(world, hero);
    orbit->collideAgainst = 1 << 8;
    // Two metres behind, far higher and wider than the hero.
    SceneObject& wall = Box(world, "Wall", {0, 0, -2.5f}, {20, 6, 1}, 8);

    Step(2);  // no minimum: pulled in right against the hero
    EXPECT_LT(glm::length(orbit->transform().position()), 2.0f);
    orbit->minDistance = 5;
    orbit->swingLimit = 60;  // the wall is too wide to swing past
    Step(2);
    const vec3 p = orbit->transform().position();
    EXPECT_NEAR(glm::length(p), 5, 1e-3f);
    EXPECT_NEAR(p.y, 0, 1e-3f) << "no craning over the wall";

    // A body in the way (another character) pushes the camera off its surface.
    orbit->minDistance = 0;
    orbit->avoidBodies = 1 << 6;
    orbit->bodyClearance = 0.3f;
    wall.SetActive(false);
    orbit->MiddleRig = {0, 0.5f};  // the rig's own ring lies inside the hero
    Step(2);
    const vec3 q = orbit->transform().position();
    EXPECT_GE(std::abs(q.z), 1 + orbit->cameraRadius + orbit->bodyClearance - 1e-3f) << q.z;
}

// A pillar right behind the hero: the camera swings along the ring past it, smoothly and within
// its limit, keeps its whole distance, and swings home once the pillar is gone. Without a swing it
// pulls in in front of the pillar instead.
TEST_F(Rigs, AnOrbitSwingsAlongItsRingToTheNearestClearHeading) {
    world.AddSystem<PhysicsWorld>();
    MakeBrain();
    SceneObject& hero = world.CreateObject("Hero");
    OrbitCamera* orbit = &OrbitBehind(world, hero);
    orbit->collideAgainst = 1 << 8;
    orbit->swingSpeed = 90;
    orbit->pullInTime = 0.3f;
    orbit->easeOutTime = 1;
    SceneObject& pillar = Box(world, "Pillar", {0, 0, -6}, {3, 10, 3}, 8);
    const Transform& eye = orbit->transform();

    StepSeconds(2);
    EXPECT_GT(eye.position().z, -4.5f) << "no swing: pulled in before the pillar";

    orbit->swingLimit = 60;
    float widest = 0;
    vec3 last = eye.position();
    for (int i = 0; i < 120; ++i) {
        Step();
        widest = std::max(widest, glm::length(eye.position() - last));
        last = eye.position();
    }
    const vec3 p = eye.position();
    const float swing = std::atan2(-p.x, -p.z) * math::kRad2Deg;
    EXPECT_GT(std::abs(swing), 15) << "swung off the blocked heading";
    EXPECT_LE(std::abs(swing), 60 + 1e-3f) << "within the limit";
    EXPECT_NEAR(glm::length(p), 10, 0.05f) << "at its whole distance";
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, p, hit, 10, 1 << 8)) << "a clear view";
    // 90 degrees a second on a 10 m ring is 0.26 m a frame, easing back out about as much.
    EXPECT_LT(widest, 0.5f) << "the camera swings and eases out without a jump";

    pillar.SetActive(false);
    StepSeconds(3);
    EXPECT_NEAR(eye.position().x, 0, 0.05f) << "home behind the hero";
    EXPECT_NEAR(eye.position().z, -10, 0.05f);
}

TEST_F(Rigs, ImpulsesOffsetTheCameraAndDieAway) {
    CameraBrain& brain = MakeBrain();
    MakeRig("A", 10, {0, 0, 0});
    SceneObject& s = world.CreateObject("Shaker");
    auto* shaker = s.AddComponent<ImpulseSource>();
    shaker->impulseDefinition = {
        .amplitude = 1, .frequency = 0, .sustainTime = 0.2f, .decayTime = 0.3f};
    Step();
    shaker->GenerateImpulse(vec3{0, -2, 0});
    Step();
    EXPECT_NEAR(Where(brain).y, -2, 1e-4) << "the first push goes along the velocity";
    shaker->GenerateImpulse(vec3{0, -1, 0});
    Step();
    EXPECT_NEAR(brain.ImpulseOffset().y, -3, 1e-4) << "live impulses add up";
    StepSeconds(0.25f);
    EXPECT_GT(brain.ImpulseOffset().y, -3.0f);
    EXPECT_LT(brain.ImpulseOffset().y, 0.0f);
    StepSeconds(0.3f);
    EXPECT_EQ(Where(brain), vec3(0, 0, 0)) << "spent impulses leave the camera where it was";

    shaker->impulseDefinition.dissipationDistance = 10;
    shaker->GenerateImpulseAt({20, 0, 0}, {0, -1, 0});
    shaker->GenerateImpulseAt({5, 0, 0}, {0, -1, 0});
    Step();
    EXPECT_NEAR(brain.ImpulseOffset().y, -0.5f, 1e-3) << "only the near one reaches, halved";
}

}  // namespace
