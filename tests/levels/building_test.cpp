// Buildings: hits with truncated damage, the recover time, tremble and sinking, the collapse with
// its dust, the class-wide countdown across buildings and its HUD image; and the rooftop attack.
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "game/combat/hit_box.h"
#include "game/combat/shader_effect.h"
#include "game/core/activity.h"
#include "game/core/activity_manager.h"
#include "game/levels/building.h"
#include "game/levels/building_companions.h"
#include "platform/animation/animator.h"
#include "platform/camera/camera_brain.h"
#include "platform/physics/physics.h"
#include "platform/reflect/registry.h"
#include "platform/render/particle_system.h"
#include "platform/ui/widgets.h"
#include "support/test_world.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Stands in as the target of a building's LevelCompleteEvent. The scene data names it as
// "LevelsTestProbe" and its operation as "Done", so a test can check both that the event fired and
// how often.
struct CompletionProbe : Component {
    int completions = 0;
    void Done() { ++completions; }
};

// The default recover time of 0.4 s is shorter than the half-second tremble, which lets a test
// look at the moment when a building can be hit again but still trembles.
HitData Hit(float damage, float recover = 0.4f) {
    HitData h;
    h.Damage = damage;
    h.RecoverTime = recover;
    return h;
}

class BuildingTest : public TestWorld {
  protected:
    BuildingTest() {
        // Scene data refers to the probe and to its operation by these strings, so both have to be
        // registered before a test loads a scene that names them.
        Registry::Global()
            .Component<CompletionProbe>("LevelsTestProbe")
            .Operation("Done", &CompletionProbe::Done);
        building::BuildingsHealth = 10;  // the count lives as long as the process
    }
    // Reset on the way out as well, so that a collapse counted here does not leak into whatever
    // runs next in the same process.
    ~BuildingTest() override { building::BuildingsHealth = 10; }

    // Makes a building with nothing but its component: no prefab, flash, dust or HUD. Its health
    // is the component's own default of 100, which is where the numbers in the tests below start
    // from.
    building& Make(const std::string& name, vec3 position) {
        SceneObject& o = world.CreateObject(name);
        o.transform().SetPosition(position);
        return *o.AddComponent<building>();
    }
};

// Every accepted hit shakes the camera, flashes the tower, trembles it and starts its recovery,
// whatever it does to the health.
TEST_F(BuildingTest, HitsRemoveTruncatedDamageAndAlwaysShakeFlashTrembleAndRecover) {
    // The camera rig is loaded once, outside the loop, and outlives every tower. The impulse
    // source sits on the camera manager itself as its default shaker, so a hit needs no shaker of
    // its own.
    const LoadResult rig = LoadSceneString(R"({"name": "Gameplay", "objects": [
      {"id": "Main Camera", "components": [{"type": "CameraBrain"}]},
      {"id": "CameraManager", "components": [{"type": "CameraManager",
          "InitFromGameManager": false, "CameraBrain": "#Main Camera:CameraBrain",
          "DefaultCameraShaker": "#CameraManager:ImpulseSource"}, {"type": "ImpulseSource"}]}]})");
    ASSERT_TRUE(rig.ok) << (rig.errors.empty() ? "" : rig.errors[0]);
    auto* brain = world.Find("Main Camera")->GetComponent<CameraBrain>();
    struct Case {
        float damage;
        int health;
        bool destroyed;
    };
    // The fraction is cut off before the damage is taken away: 0.9 and -0.5 both become 0, and
    // 99.99 becomes 99, leaving 1. Health is not held at zero, so 250 leaves -150. 3e9 does not
    // fit an int, and the last row fixes the outcome at INT_MIN instead of a wrapped, healthy
    // number.
    const Case cases[] = {{0.9f, 100, false}, {99.99f, 1, false},  {100, 0, true},
                          {250, -150, true},  {-0.5f, 100, false}, {3e9f, INT_MIN, true}};
    for (const Case& c : cases) {
        const LoadResult r = LoadSceneString(R"({"name": "City", "objects": [{"id": "Tower",
            "prefab": "prefabs/building.json", "scale": [16, 40, 16]}]})");
        ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        building& b = *r.roots[0]->GetComponent<building>();
        auto* flash = r.roots[0]->GetComponent<ShaderEffect>();
        // The still camera is checked before the hit. Otherwise an offset left over from the
        // previous case could pass for this tower's shake.
        Step(1);
        ASSERT_LT(glm::length(brain->ImpulseOffset()), 1e-6f) << "the last shake has died away";
        b.Damage(Hit(c.damage));
        EXPECT_EQ(b.Health, c.health) << c.damage;
        EXPECT_EQ(b.BuildingDestroyed, c.destroyed) << c.damage;
        EXPECT_TRUE(b.buildingVibrate) << c.damage;
        EXPECT_TRUE(b.Recovering) << c.damage;
        EXPECT_TRUE(flash->flashing()) << c.damage;
        // Health and flags change inside Damage and are read straight after it, but the camera
        // needs a frame to turn the impulse into an offset.
        Step(1);
        EXPECT_GT(glm::length(brain->ImpulseOffset()), 1e-4f) << c.damage;
        world.DestroyNow(*r.roots[0]);
        // A second without hits lets the shake fade below the 1e-6 that the next case demands.
        StepSeconds(1);
    }
    EXPECT_EQ(building::BuildingsHealth, 7) << "three collapses";
}

TEST_F(BuildingTest, HitsDuringTheRecoverTimeChangeNothing) {
    building& b = Make("Tower", {0, 0, 0});
    Step(1);
    // Counted from this hit, the recovery ends at 0.4 s and the tremble at 0.5 s. The checks below
    // fall at 0.45 s, between the two, and at 0.55 s, after both.
    b.Damage(Hit(10, 0.4f));
    StepSeconds(0.2f);
    // Had this hit been accepted, health would be 40, and its five-second recovery would still be
    // running at the check at 0.45 s.
    b.Damage(Hit(50, 5));  // ignored: neither health nor a longer recovery
    EXPECT_EQ(b.Health, 90);
    StepSeconds(0.25f);
    EXPECT_FALSE(b.Recovering);
    EXPECT_TRUE(b.buildingVibrate) << "the tremble lasts half a second";
    StepSeconds(0.1f);
    EXPECT_FALSE(b.buildingVibrate);
    b.Damage(Hit(50));
    EXPECT_EQ(b.Health, 40);

    // Switched off during a recovery, it comes back able to take hits.
    ASSERT_TRUE(b.Recovering);
    // No time passes between switching off, switching on and the next hit, so it must be the
    // switch that ends the recovery and not the clock. The hit then takes 40 to 30.
    b.gameObject().SetActive(false);
    b.gameObject().SetActive(true);
    b.Damage(Hit(10));
    EXPECT_EQ(b.Health, 30);
}

TEST_F(BuildingTest, TrembleSwingsFromThePivotAndACollapsedBuildingSinks) {
    building& b = Make("Tower", {5, 0, 2});
    Step(1);
    // One point of damage leaves 99, enough to start the tremble without a collapse, so the
    // sideways swing can be measured with no sinking.
    b.Damage(Hit(1));
    Step(1);
    EXPECT_NEAR(b.transform().position().x, 5, 1e-5f) << "the tremble starts at the pivot";
    float lo = 5, hi = 5;
    // With the step before the loop this makes 26 frames, about 0.43 s, so every sample is taken
    // while the half-second tremble still runs.
    for (int i = 0; i < 25; ++i) {
        Step(1);
        lo = std::min(lo, b.transform().position().x);
        hi = std::max(hi, b.transform().position().x);
    }
    // The swing goes to one side: x moves between the pivot at 5 and about 5.08 and does not pass
    // to the other side. z stays where it was.
    EXPECT_GE(lo, 5 - 1e-4f);
    EXPECT_NEAR(hi, 5.08f, 0.01f) << "twice the halved width";
    EXPECT_NEAR(b.transform().position().z, 2, 1e-6f);

    // Lets the first recovery and tremble run out, since a hit during the recovery would be
    // ignored and the building would not fall.
    StepSeconds(0.5f);
    b.Damage(Hit(200));
    StepSeconds(2);
    // Two seconds at 1 m per second give -2; the tolerance of 0.05 m is worth three frames of
    // sinking. The tremble is still on long after its usual half second.
    EXPECT_NEAR(b.transform().position().y, -2, 0.05f) << "1 m per second, for good";
    EXPECT_TRUE(b.buildingVibrate);
    b.Damage(Hit(5));
    // 99 - 200 = -101. The extra hit comes 2 s after the last, well past a 0.4 s recovery, so it
    // is the collapse that turns it away.
    EXPECT_EQ(b.Health, -101) << "a fallen building takes no more hits";
}

// Eleven buildings in one scene, wired as the city is: the tenth to fall completes the level 8 s
// later, and the counter starts over at once for the eleventh.
TEST_F(BuildingTest, TenCollapsesCompleteTheLevelAndTheCountStartsOver) {
    std::string objects = R"(
      {"id": "Probe", "components": [{"type": "LevelsTestProbe"}]},
      {"id": "Hud", "components": [{"type": "Image", "fillAmount": 1}]},
      {"id": "Activities", "components": [{"type": "ActivityManager",
          "BuildingHealthImg": "#Hud:Image"}]},
      {"id": "Dust", "active": false, "components": [{"type": "ParticleSystem",
          "playOnAwake": false}]})";
    // The towers stand 20 m apart and share one dust template and one probe, so the completion is
    // counted on the same probe whichever of them falls tenth.
    for (int i = 0; i < 11; ++i)
        objects += R"(, {"id": "B)" + std::to_string(i) + R"(", "position": [)" +
                   std::to_string(i * 20) + R"(, 0, 7], "components": [{"type": "building",
          "DustPar": "#Dust:ParticleSystem",
          "LevelCompleteEvent": [{"target": "#Probe:LevelsTestProbe", "call": "Done"}]}]})";
    const LoadResult r = LoadSceneString(R"({"name": "City", "objects": [)" + objects + "]}");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    Step(1);
    auto* probe = world.Find("Probe")->GetComponent<CompletionProbe>();
    auto* hud = world.Find("Hud")->GetComponent<Image>();
    auto tower = [&](int i) {
        return world.Find("B" + std::to_string(i))->GetComponent<building>();
    };

    for (int i = 0; i < 3; ++i) tower(i)->Damage(Hit(100));
    // Three of ten are down, so the bar shows 7 / 10.
    EXPECT_NEAR(hud->fillAmount, 0.7f, 1e-5f);
    EXPECT_TRUE(log.Has("Building 'B2' collapsed, 7 left"));
    for (int i = 3; i < 10; ++i) tower(i)->Damage(Hit(100));
    EXPECT_TRUE(log.Has("Building 'B9' collapsed, 0 left"));
    // The count is back at ten within the call that brought the tenth building down; the
    // completion itself is still 8 s away.
    EXPECT_EQ(building::BuildingsHealth, 10);
    StepSeconds(4);
    // The eleventh falls 4 s into that wait. It must neither cancel nor repeat the pending
    // completion.
    tower(10)->Damage(Hit(100));
    EXPECT_EQ(building::BuildingsHealth, 9) << "a new count of ten";
    // The new count would put the bar at 0.9, but a collapse lowers the bar and does not fill it
    // again.
    EXPECT_NEAR(hud->fillAmount, 0, 1e-5f) << "lowered, never raised";
    // 4 + 3.9 = 7.9 s after the tenth collapse is still too early; the next 0.2 s pass the 8 s
    // mark.
    StepSeconds(3.9f);
    EXPECT_EQ(probe->completions, 0);
    StepSeconds(0.2f);
    EXPECT_EQ(probe->completions, 1) << "8 s after the tenth fell, once";
    // Runs well past 8 s after the eleventh collapse too, which shows that one building of a new
    // count completes nothing.
    StepSeconds(10);
    EXPECT_EQ(probe->completions, 1);
}

TEST_F(BuildingTest, CollapseThrowsUpDustAtStreetLevelForNineSeconds) {
    const LoadResult r = LoadSceneString(R"({"name": "City", "objects": [
      {"id": "Dust", "active": false, "components": [{"type": "ParticleSystem",
          "playOnAwake": false}]},
      {"id": "Tower", "position": [30, 12, -4], "components": [{"type": "building",
          "DustPar": "#Dust:ParticleSystem"}]}]})");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    Step(1);
    // The tower's pivot is at a height of 12, yet the dust is expected at 1.5, so its height must
    // not be taken from the pivot.
    world.Find("Tower")->GetComponent<building>()->Damage(Hit(100));
    // The copies are awake and playing; the template stays inactive where it is.
    auto copies = [&](bool mustPlay) {
        std::vector<ParticleSystem*> active;
        // Without the second argument the search returns active objects, which leaves out the
        // switched-off template.
        world.FindAll(active);
        std::vector<vec3> at;
        for (ParticleSystem* p : active)
            if (!mustPlay || p->isPlaying()) at.push_back(p->transform().position());
        return at;
    };
    Step(1);
    // Round the foot of its walls (a unit-sized tower: a metre and a half out), where it is seen
    // rather than inside the tower.
    const std::vector<vec3> dust = copies(true);
    // Asserted, not just expected, because the lines below index four entries.
    ASSERT_EQ(dust.size(), 4u);
    // The four copies stand 1.5 m from the pivot at x 30, z -4, in the order +x, -x, +z, -z: 30 +
    // 1.5 = 31.5 here, and -4 + 1.5 = -2.5 for the third.
    EXPECT_EQ(dust[0], vec3(31.5f, 1.5f, -4));
    EXPECT_EQ(dust[1], vec3(28.5f, 1.5f, -4));
    EXPECT_EQ(dust[2], vec3(30, 1.5f, -2.5f));
    EXPECT_EQ(dust[3], vec3(30, 1.5f, -5.5f));
    StepSeconds(8.8f);
    // Counts the copies whether or not they still play, since what ends after nine seconds is the
    // object and not just its particles.
    EXPECT_EQ(copies(false).size(), 4u);
    StepSeconds(0.3f);
    EXPECT_TRUE(copies(false).empty());
    std::vector<ParticleSystem*> left;
    world.FindAll(left, true);
    EXPECT_EQ(left.size(), 1u) << "only the template stays";
}

TEST_F(BuildingTest, AttackJetDoesNotRestartARunningAttack) {
    std::string error;
    // The controller has two states and no transition between them, so a move to BuildingAttack
    // can come from AttackJet alone and not from the parameter.
    AnimatorControllerRef c = AnimationAssets::ParseController(
        R"({"parameters": [{"name": "IsAttacking", "type": "bool"}],
            "layers": [{"states": [{"name": "Idle", "loop": true}, {"name": "BuildingAttack"}]}]})",
        "animation/roof.controller.json", error);
    ASSERT_TRUE(c) << error;
    for (bool attacking : {true, false}) {
        SceneObject& o = world.CreateObject("Roof");
        auto* anim = o.AddComponent<Animator>();
        anim->SetController(c);
        auto* roof = o.AddComponent<BuildingAttack>();
        Step(1);
        anim->SetBool("IsAttacking", attacking);
        ASSERT_TRUE(CallOperation(*roof, "AttackJet"));
        // An empty next state means that no crossfade was begun. With IsAttacking false, the same
        // call leads to BuildingAttack.
        EXPECT_EQ(anim->GetNextStateName(), attacking ? "" : "BuildingAttack");
        world.DestroyNow(o);
    }
}

// The city's companions as the city wires them: the relay completes the running mission of the
// gameplay scene, the activator switches props on, the billboard faces the player, the layout
// camera removes itself.
TEST_F(BuildingTest, CityCompanionsReachTheMissionAndTheirObjects) {
    const LoadResult r = LoadSceneString(R"({"name": "City", "objects": [
      {"id": "Level0", "components": [{"type": "Activity"}]},
      {"id": "Activities", "components": [{"type": "ActivityManager"}]},
      {"id": "Ape", "tag": "Player", "position": [10, 0, 0]},
      {"id": "Mission", "components": [{"type": "MissionRelay"},
          {"type": "CityActivator", "Environment": "#Props"}]},
      {"id": "LayoutCamera", "components": [{"type": "destroyCam"}]},
      {"id": "Props", "active": false, "children": [
          {"id": "Billboard", "position": [0, 0, 0], "components": [{"type": "HouseLookAt"}]}]},
      {"id": "Tower", "components": [{"type": "building",
          "LevelCompleteEvent": [{"target": "#Mission:MissionRelay",
                                  "call": "CurrentActivityComplete"}]}]}]})");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    // Looked up before the first step, so the activator must already have switched the props on
    // while the scene was being created.
    SceneObject* billboard = world.Find("Props/Billboard");
    ASSERT_NE(billboard, nullptr) << "switched on when the city is created";
    Step(2);
    EXPECT_EQ(world.Find("LayoutCamera"), nullptr);
    // The ape stands at x 10 and the billboard at the origin, so facing the ape means a forward of
    // +x.
    EXPECT_NEAR(billboard->transform().forward().x, 1, 1e-4f);

    SceneObject* level = nullptr;
    world.ForEachObject([&](SceneObject& o) {
        if (o.name == "Level0") level = &o;
    });
    ASSERT_NE(level, nullptr);
    // The relay completes whichever activity is current, so one has to be set before the tower's
    // event is raised.
    ActivityManager::Instance()->currentActivity = Ref<Activity>(level->GetComponent<Activity>());
    // Called directly to skip the ten collapses and the 8 s wait; the event then goes through the
    // relay to the current activity.
    world.Find("Tower")->GetComponent<building>()->LevelComplete();
    EXPECT_TRUE(log.Has("Level0 Activity Completed"));
}

// The shipped tower: an open hit box on the "Building" layer finds its collider, and the building
// takes the hit once per recovery.
TEST_F(BuildingTest, ShippedTowerTakesHitsFromAHitBox) {
    // The hit box finds the tower through its collider, so this test needs the physics system that
    // the others here do without.
    world.AddSystem<PhysicsWorld>();
    const LoadResult r = LoadSceneString(R"({"name": "City", "objects": [
      {"id": "Tower", "prefab": "prefabs/building.json", "position": [0, 0, 10],
       "scale": [16, 60, 16]},
      {"id": "Fist", "position": [0, 5, 1.5], "components": [{"type": "HitBox",
          "BoxSize": [1, 1, 1], "mask": ["Building"], "_state": "Open"}]}]})");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    auto* fist = world.Find("Fist")->GetComponent<HitBox>();
    fist->hitData = Hit(30, 0.4f);
    auto* tower = world.Find("Tower")->GetComponent<building>();
    Step(2);  // one physics step
    EXPECT_EQ(tower->Health, 70);
    EXPECT_EQ(fist->_state, ColliderState::Colliding);
    StepSeconds(0.3f);
    EXPECT_EQ(tower->Health, 70) << "recovering";
    // 0.5 s after the first hit the recovery is over while the box is still open on the tower, so
    // a second hit takes 70 to 40. The recovery it starts keeps a third away.
    StepSeconds(0.2f);
    EXPECT_EQ(tower->Health, 40);
}

}  // namespace

