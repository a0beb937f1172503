// Tanks, shells, jets, warships and the bomb button on small scenes built round the shipped tank
// and warship prefabs: what is counted once, what reloads, what is removed when, what survives a
// reload of the level, and sight data that makes no sense.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/activity.h"
#include "game/core/activity_manager.h"
#include "game/levels/bomb_trigger.h"
#include "game/levels/field_of_view.h"
#include "game/levels/fighter_jet.h"
#include "game/levels/shells.h"
#include "game/levels/tank.h"
#include "game/levels/warship.h"
#include "platform/animation/animator.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/reflect/registry.h"
#include "platform/render/renderer.h"
#include "platform/ui/widgets.h"
#include "support/test_world.h"

namespace {

// Counts the calls of a scene event. Listen below hooks one up to an event from code, so the scene
// text needs no mention of it.
struct EventProbe : Component {
    int calls = 0;
    void Done() { ++calls; }
};

// The ape (a capsule on the "Player" layer with its aim point), the game and activity managers
// with the HUD label and bar, and whatever the case adds.
std::string Scene(const std::string& more, vec3 ape = {0, 0, 20}) {
    // `more` is pasted straight after the ape, so it must be empty or start with a comma, as the
    // constants below do. By default the ape stands 20 m away along +z with its aim point 3 m
    // above its feet.
    return R"({"name": "Gameplay", "objects": [
      {"id": "GameManager", "components": [{"type": "GameManager", "Player": "#Ape:Animator",
          "playerShootPoint": "#Ape/Aim"}]},
      {"id": "ActivityManager", "components": [{"type": "ActivityManager",
          "TanksText": "#Label:Text", "BrakkaHealthImg": "#Bar:Image",
          "Activity": [{"LevelIndex": 0, "m_Activity": "#Mission:Activity"}]}]},
      {"id": "Mission", "components": [{"type": "Activity"}]},
      {"id": "Label", "components": [{"type": "Text"}]},
      {"id": "Bar", "components": [{"type": "Image"}]},
      {"id": "Ape", "tag": "Player", "layer": "Player", "position": [)" +
           std::to_string(ape.x) + ", " + std::to_string(ape.y) + ", " + std::to_string(ape.z) +
           R"(], "components": [{"type": "Animator"},
          {"type": "CapsuleCollider", "radius": 1, "height": 4, "center": [0, 2, 0]}],
        "children": [{"id": "Aim", "position": [0, 3, 0]}]})" +
           more + "]}";
}

class MilitaryTest : public TestWorld {
  protected:
    // Physics joins the world before a scene is loaded. The tanks see and the shells hit by way of
    // colliders, so most of these tests depend on it.
    MilitaryTest() : physics(world.AddSystem<PhysicsWorld>()) {
        // Without gravity nothing drops out of a test that has no ground, and bodies move by the
        // pushes they are given.
        physics.SetGravity(vec3(0));
        Registry::Global()
            .Component<EventProbe>("MilitaryTestProbe")
            .Operation("Done", &EventProbe::Done);
        Reset();
    }
    // A probe that counts the invocations of `e`.
    EventProbe& Listen(SceneEvent& e) {
        // Adds a call to the event with a target, an operation, no arguments and a label. The
        // probe belongs to the world, so the returned reference holds as long as its object does.
        // The constructor must have registered "Done", or at(0) throws.
        auto* probe = world.CreateObject("Probe").AddComponent<EventProbe>();
        std::vector<const OperationInfo*> ops;
        Registry::Global().Find<EventProbe>()->FindOperations("Done", ops);
        e.calls.push_back({Ref<Object>(probe), ops.at(0), {}, "Probe Done"});
        return *probe;
    }
    ~MilitaryTest() override { Reset(); }
    // These values are static and outlive a world, and a jet hit also changes the global time
    // scale. The reset therefore runs both before and after each test, so their order does not
    // matter.
    static void Reset() {
        tankHit::Tanks = 7;
        fighterJet::Jets = 0;
        shiphit::ShipsDestroy = 0;
        TankBullet::PlayerDamge = 100;
        Time::SetTimeScale(1);
    }
    void Load(const std::string& json) {
        const LoadResult r = LoadSceneString(json);
        ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        // Inactive objects are included, so the mission is found even when it is switched off. The
        // first one becomes current, which gives a failed or completed level an activity to report
        // on.
        std::vector<Activity*> missions;
        world.FindAll(missions, true);
        ASSERT_FALSE(missions.empty());
        ActivityManager::Instance()->currentActivity = Ref<Activity>(missions[0]);
    }
    // Shells of `kind` in flight now (pooled copies that are switched on).
    template <class Kind>
    int InFlight() {
        // The search returns active objects, so a pooled shell that waits switched off is not
        // counted.
        std::vector<Kind*> all;
        world.FindAll(all);
        return static_cast<int>(all.size());
    }
    // Plays `seconds` and counts shots: frames in which a new shell appeared.
    template <class Kind>
    int ShotsOver(float seconds) {
        // Starts from the shells already in flight, so a shot fired before the call is not
        // counted.
        int shots = 0, before = InFlight<Kind>();
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            Step();
            const int now = InFlight<Kind>();
            // A rise in the number is a shot, a drop is a shell that ended. A shot in the very
            // frame in which another shell ends would go unseen, but here a shell lives 2 s and
            // the gun reloads for 3 s, so the two do not meet.
            if (now > before) shots += now - before;
            before = now;
        }
        return shots;
    }
    // The amount plays no part in these tests: one such hit is enough to break a tank, a jet or a
    // ship.
    static HitData AnyHit() {
        HitData h;
        h.Damage = 10;
        return h;
    }
    PhysicsWorld& physics;
};

constexpr char kTank[] = R"(,{"id": "Tank", "prefab": "prefabs/tank.json"})";

TEST_F(MilitaryTest, ATankInSightFiresEveryThreeSecondsAndEachShellGoesAfterTwo) {
    // 10.5 s cover the shots at 0, 3, 6 and 9 s and stop well before the one at 12 s.
    Load(Scene(kTank));
    // Shots at 0, 3, 6 and 9 s; each shell is gone before the next is fired, so one copy serves.
    EXPECT_EQ(ShotsOver<TankBullet>(10.5f), 4);
    EXPECT_EQ(world.Find("Label")->GetComponent<Text>()->text, "7");

    // A fresh shot: in flight at 1.9 s, gone by 2.1 s.
    for (int i = 0; i < 60 * 3 && InFlight<TankBullet>() != 0; ++i) Step();
    // The loop above waits until the air is clear and this one until the next shell appears, so
    // the timing starts at a fresh shot. Both give up after 180 frames, the length of one reload,
    // and the assertion then reports it.
    for (int i = 0; i < 60 * 3 && InFlight<TankBullet>() == 0; ++i) Step();
    ASSERT_EQ(InFlight<TankBullet>(), 1);
    // Together with the next wait this looks at 1.85 s and 2.1 s of flight, on either side of the
    // shell's two seconds.
    StepSeconds(1.85f);
    EXPECT_EQ(InFlight<TankBullet>(), 1);
    StepSeconds(0.25f);
    EXPECT_EQ(InFlight<TankBullet>(), 0);
}

TEST_F(MilitaryTest, TwoTargetsInOneFrameAimTheGunTwiceButFireOnce) {
    // A second ape-layer body in sight beside the first.
    Load(Scene(kTank + std::string(R"(,{"id": "Decoy", "layer": "Player", "position": [6, 0, 18],
        "components": [{"type": "SphereCollider", "radius": 1}]})")));
    // The decoy at (6, 0, 18) is about 19 m from the origin and some 18 degrees off +z, so it lies
    // in the cone next to the ape without standing in front of it.
    auto* sight = world.Find("Tank")->GetComponent<FieldOfView>();
    Step();
    EXPECT_EQ(sight->visibleTargets.size(), 2u);
    // Counting starts after the frame that fired, so 2.9 s must stay silent however many targets
    // are in view. The next 0.3 s pass the end of the 3 s reload and bring one shot.
    EXPECT_EQ(ShotsOver<TankBullet>(2.9f), 0) << "the first frame's shot was the only one";
    EXPECT_EQ(ShotsOver<TankBullet>(0.3f), 1);
}

TEST_F(MilitaryTest, ABuildingBetweenHidesTheApeAndNothingBehindTheConeIsSeen) {
    struct Case {
        const char* what;
        vec3 ape;
        std::string extra;
        size_t seen;
    };
    // Each row changes one thing against the first: direction, distance or cover. The wall at z 10
    // is 10 m wide and reaches from -5 to 5 in height, so it hides the ape's whole body.
    const Case cases[] = {
        {"in front", {0, 0, 20}, "", 1},
        {"behind the tank, in the blind spot", {0, 0, -20}, "", 0},
        {"beyond the sight's radius", {0, 0, 40}, "", 0},
        {"behind a building",
         {0, 0, 20},
         R"(,{"id": "Wall", "layer": "Building", "position": [0, 0, 10],
             "components": [{"type": "BoxCollider", "size": [10, 10, 1]}]})",
         0},
    };
    for (const Case& c : cases) {
        // The scenes pile up in one world, so the loop below takes every object away by name;
        // otherwise a lookup could find the last case's tank. "Wall" exists in one case alone,
        // hence the null check there.
        Load(Scene(kTank + c.extra, c.ape));
        Step();
        EXPECT_EQ(world.Find("Tank")->GetComponent<FieldOfView>()->visibleTargets.size(), c.seen)
            << c.what;
        for (const char* name :
             {"GameManager", "ActivityManager", "Mission", "Label", "Bar", "Ape", "Tank", "Wall"})
            if (SceneObject* o = world.Find(name)) world.DestroyNow(*o);
        Step();
    }
}

TEST_F(MilitaryTest, ATankIsCountedOnceAndStaysSilentAfterItsFirstHit) {
    Load(Scene(kTank));
    SceneObject& t = *world.Find("Tank");
    // The hit handling sits on the tank's root and the gun on a child. Both references die with
    // the wreck, so after its removal the test goes by name alone.
    auto& hull = *t.GetComponent<tankHit>();
    auto& gun = *t.GetComponentInChildren<tank>();
    // The gun is loaded and has the ape in view at this point, so its silence afterwards comes
    // from the hit and not from a reload.
    StepSeconds(3.5f);  // past the first shot and its reload
    hull.Damage(AnyHit());
    EXPECT_EQ(tankHit::Tanks, 6);
    EXPECT_EQ(world.Find("Label")->GetComponent<Text>()->text, "6");
    EXPECT_FALSE(gun.forceBool);
    EXPECT_TRUE(world.Find("Tank/Blast")->activeSelf());
    // Taken after the hit, as the pose in which the barrel must stay.
    const quat barrel = gun.B->transform().localRotation();
    hull.Damage(AnyHit());
    EXPECT_EQ(tankHit::Tanks, 6) << "a second hit is no second tank";
    // The ape walks round the wreck: the gun neither turns nor fires any more.
    world.Find("Ape")->transform().SetPosition({15, 0, 10});
    // A shell fired at 3 s may still be in flight here; when it ends the number drops, and
    // ShotsOver does not count that as a shot.
    EXPECT_EQ(ShotsOver<TankBullet>(5), 0);
    // Compared exactly, because a dead gun should not touch the rotation at all.
    EXPECT_EQ(gun.B->transform().localRotation(), barrel) << "the barrel no longer follows the ape";
    EXPECT_NE(world.Find("Tank/Hull")->GetComponent<Rigidbody>(), nullptr) << "the parts fly off";
    // 5 s of watching and these 6 s make 11 s since the hit, past the ten after which the wreck
    // goes.
    StepSeconds(6);
    EXPECT_EQ(world.Find("Tank"), nullptr) << "the wreck is removed 10 s after it broke up";
}

TEST_F(MilitaryTest, TheLastTankCompletesThreeSecondsLaterAndTheCountStartsAgain) {
    Load(Scene(kTank));
    auto& hull = *world.Find("Tank")->GetComponent<tankHit>();
    EventProbe& done = Listen(hull.LevelComplete1);
    // Set after the load, because a tank level starts its count at seven again and would overwrite
    // it.
    tankHit::Tanks = 1;
    hull.Damage(AnyHit());
    EXPECT_EQ(tankHit::Tanks, 0);
    // The count reaches 0 with the hit, but the event waits: nothing at 2.9 s, one call by 3.1 s.
    // By then the count is back at seven for the next attempt.
    StepSeconds(2.9f);
    EXPECT_EQ(done.calls, 0);
    StepSeconds(0.2f);
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(tankHit::Tanks, 7);
}

TEST_F(MilitaryTest, TheHundredthShellOnTheApeFailsTheMissionAndRefillsThePool) {
    // No tank in this scene, so nothing else can hurt the ape and the hundred hits are exactly
    // those made by hand.
    Load(Scene(""));
    Collider& ape = *world.Find("Ape")->GetComponent<Collider>();
    Image& bar = *world.Find("Bar")->GetComponent<Image>();
    SceneObject& shellObject = world.CreateObject("Shell");
    // A hit hides the shell by switching its renderer off, so the bare object needs one for the
    // check at the end.
    shellObject.AddComponent<MeshRenderer>();
    auto& shell = *shellObject.AddComponent<TankBullet>();
    for (int hit = 1; hit <= 100; ++hit) {
        // Each hit is a new flight of the shell.
        shellObject.SetActive(false);
        // A shell counts once per flight. Without switching it off and on, every hit after the
        // first would be ignored and the ape would stay at 99.
        shellObject.SetActive(true);
        // Called directly instead of flying the shell into the ape, so that a hundred hits take no
        // simulated time.
        shell.OnTriggerEnter(ape);
        // 100 - 99 = 1: the ape is still alive and the mission must not have failed yet.
        if (hit == 99) {
            EXPECT_FLOAT_EQ(TankBullet::PlayerDamge, 1);
            EXPECT_FALSE(log.Contains("Mission Activity Failed"));
        }
    }
    EXPECT_TRUE(log.Contains("Mission Activity Failed"));
    EXPECT_FLOAT_EQ(TankBullet::PlayerDamge, 100) << "full again for the next attempt";
    EXPECT_NEAR(bar.fillAmount, 0, 1e-4f) << "the bar is not refilled here";
    EXPECT_FALSE(shellObject.GetComponent<MeshRenderer>()->enabled()) << "a hit shell is hidden";
}

TEST_F(MilitaryTest, AShellOnTheApeIsHiddenCountsOnceAndFliesOnUntilItsTime) {
    // The ape stands at 12 m, closer than in the other scenes, so the shell arrives with flight
    // time left in which to pass through.
    Load(Scene(kTank, {0, 0, 12}));
    for (int i = 0; i < 60 && InFlight<TankBullet>() == 0; ++i) Step();
    std::vector<TankBullet*> shells;
    world.FindAll(shells);
    ASSERT_EQ(shells.size(), 1u);
    SceneObject& shell = shells[0]->gameObject();
    // Steps until the first hit is counted or a second has passed; the assertion below tells
    // which.
    for (int i = 0; i < 60 && TankBullet::PlayerDamge == 100; ++i) Step();
    ASSERT_EQ(TankBullet::PlayerDamge, 99) << "the shell reached the ape";
    EXPECT_FALSE(shell.GetComponent<Renderer>()->enabled());
    const vec3 at = shell.transform().position();
    StepSeconds(0.3f);
    // More than 3 m in 0.3 s means it still moves at over 10 m/s, so hiding it did not stop it.
    EXPECT_GT(glm::length(shell.transform().position() - at), 3) << "it flies on";
    EXPECT_EQ(TankBullet::PlayerDamge, 99) << "through the ape, counted once";
}

// The path is a closed square with 50 m sides at a height of 10 m. The jet hangs below it as a
// child and is carried along until a hit takes it off.
constexpr char kJet[] = R"(,{"id": "Run", "components": [{"type": "FlightPath", "Speed": 20,
    "Waypoints": [[0, 10, 0], [50, 10, 0], [50, 10, 50], [0, 10, 50]]}],
  "children": [{"id": "Jet", "prefab": "prefabs/fighter_jet.json"}]})";

TEST_F(MilitaryTest, TwoHitsOnOneJetShakeAndSlowTwiceButCountOneJet) {
    Load(Scene(kJet, {200, 0, 200}));
    auto& jet = *world.Find("Run/Jet")->GetComponent<fighterJet>();
    Step();
    jet.Damage(AnyHit());
    // The slow motion sets in within the call, at half speed, and then climbs back towards normal
    // over the following frames.
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_EQ(jet.transform().parent(), nullptr) << "the jet leaves its flight path";
    StepSeconds(0.5f);
    EXPECT_GT(Time::timeScale(), 0.5f) << "the slow motion wears off";
    // The second hit sets the slow motion back to half speed but must not raise the count, as the
    // next line checks.
    jet.Damage(AnyHit());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f) << "and starts again";
    EXPECT_EQ(fighterJet::Jets, 1);
    StepSeconds(5);
    EXPECT_EQ(fighterJet::Jets, 1);
    // Once off its path the jet has no parent, so it is looked up as "Jet" and no longer as
    // "Run/Jet".
    EXPECT_EQ(world.Find("Jet"), nullptr) << "the crash ends 4 s after the hit";
}

TEST_F(MilitaryTest, TheSixthJetDownCompletesAndTheCountStartsAgain) {
    Load(Scene(kJet, {200, 0, 200}));
    auto& jet = *world.Find("Run/Jet")->GetComponent<fighterJet>();
    EventProbe& done = Listen(jet.LevelComple1);
    // With five already down, one hit makes the sixth and the scene can do with a single jet.
    fighterJet::Jets = 5;
    jet.Damage(AnyHit());
    // The delay runs in scaled time, which a hit slows, so four seconds of game time take longer
    // than four seconds of steps. That is why the second wait is a generous 2 s.
    StepSeconds(3.9f);
    EXPECT_EQ(done.calls, 0);
    StepSeconds(2);  // scaled time runs slow at first
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(fighterJet::Jets, 0);
}

// A ship whose gun turns the whole ship (the shipped ships carry their guns on turrets), with
// its hull, a flaming shell and a wreck.
constexpr char kShip[] = R"(,{"id": "Ship", "position": [0, 3, 0],
    "components": [{"type": "WarShip", "spawnPoint": "#Ship/Muzzle", "fireObject": "#Ship/Shell",
        "ShootForce": 4500}],
    "children": [
      {"id": "Muzzle", "position": [0, 0, 1.5]},
      {"id": "Shell", "active": false, "components": [
          {"type": "Rigidbody", "mass": 0.05, "useGravity": false},
          {"type": "SphereCollider", "radius": 0.3}, {"type": "FireBall"}, {"type": "TankBullet"}]},
      {"id": "Hull", "position": [0, -2, 0], "components": [
          {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "size": [2, 1, 2]},
          {"type": "shiphit", "warshipScript": "#Ship:WarShip", "BrokenShip": "#Ship/Wreck"}]},
      {"id": "Wreck", "active": false}]})";

TEST_F(MilitaryTest, AWarshipFiresOnlyWhileTheApeIsCloserThanTenButNotOnTop) {
    struct Case {
        vec3 ape;
        int shots;
    };
    // Distances from the ship's pivot, 3 m above the ape's feet.
    const Case cases[] = {
        {{0, 3, 0}, 0}, {{0, 0, 6}, 1}, {{0, 0, 9.49f}, 1}, {{0, 0, 9.54f}, 0}, {{0, 0, 20}, 0}};
    // The ship's pivot is 3 m up, so the height counts as well: an ape at z 9.49 is sqrt(90.06 +
    // 9) = 9.95 m away and is fired at, while z 9.54 gives 10.0006 m and is not. The first row
    // puts the ape right on the pivot, at distance 0.
    for (const Case& c : cases) {
        Load(Scene(kShip, c.ape));
        // One second is time enough for the first shot, and the rows in range expect exactly one.
        EXPECT_EQ(ShotsOver<FireBall>(1), c.shots) << "ape at z " << c.ape.z << ", y " << c.ape.y;
        for (const char* name :
             {"GameManager", "ActivityManager", "Mission", "Label", "Bar", "Ape", "Ship"})
            if (SceneObject* o = world.Find(name)) world.DestroyNow(*o);
        Step();
    }
}

TEST_F(MilitaryTest, TheSixthShipBrokenEndsTheLevelAndRefillsTheApe) {
    // At 30 m the ape is out of the ship's range, so no shell can change its health during the
    // test.
    Load(Scene(kShip, {0, 0, 30}));
    auto& hull = *world.Find("Ship/Hull")->GetComponent<shiphit>();
    EventProbe& done = Listen(hull.Timeline);
    shiphit::ShipsDestroy = 5;
    // A worn-down ape, so that the refill to 100 can be seen.
    TankBullet::PlayerDamge = 40;
    hull.Damage(AnyHit());
    // A second hit that counted would leave the number of ships at 1 after its reset to 0, and the
    // checks below would see it.
    hull.Damage(AnyHit());  // the same step's second overlap
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(shiphit::ShipsDestroy, 0);
    EXPECT_FLOAT_EQ(TankBullet::PlayerDamge, 100);
    // The hull is a child and passes its end on to the gun script on the ship's root, which then
    // knows that it is dead.
    EXPECT_TRUE(world.Find("Ship")->GetComponent<WarShip>()->Dead);
    Step();
    // The hull is gone after this frame and `hull` with it, so the reference must not be used from
    // here on.
    EXPECT_EQ(world.Find("Ship/Hull"), nullptr) << "the hull makes way for its wreck";
    // The wreck began as the switched-off child "Ship/Wreck"; now it is found active and under its
    // bare name.
    EXPECT_NE(world.Find("Wreck"), nullptr);
}

TEST_F(MilitaryTest, AReloadKeepsTheJetAndShipCountsButTheTanksStartAgainAtSeven) {
    // Set before the load on purpose, with values that differ from the starting ones, to see which
    // of them the new level overwrites.
    tankHit::Tanks = 3;
    fighterJet::Jets = 2;
    shiphit::ShipsDestroy = 4;
    Load(Scene(std::string(kTank) + kJet + kShip, {200, 0, 200}));
    Step();
    EXPECT_EQ(tankHit::Tanks, 7);
    EXPECT_EQ(fighterJet::Jets, 2);
    EXPECT_EQ(shiphit::ShipsDestroy, 4);
}

TEST_F(MilitaryTest, TheBlastButtonLightsUpInRangeAndBlastsOnlyThere) {
    Load(Scene(R"(,{"id": "Bomb", "position": [0, 0, 0]},
      {"id": "Button", "components": [{"type": "Image"}, {"type": "Animator"}]},
      {"id": "Sensor", "components": [{"type": "BombTrigger", "Bomb": "#Bomb", "Range": 10,
          "CanBlastImage": "ui/blast_ready.png", "CannotBlastImage": "ui/blast_off.png",
          "BlastButton": "#Button:Image"}]})"));
    auto& trigger = *world.Find("Sensor")->GetComponent<BombTrigger>();
    Image& button = *world.Find("Button")->GetComponent<Image>();
    EventProbe& inRange = Listen(trigger.InRangeEvents);
    EventProbe& outRange = Listen(trigger.OutRangeEvents);
    // The bomb stays at the origin while the sensor moves. The range is 10 and the limit itself is
    // outside: 9.9 is in, 10.0 is out. The last position returns from 30 to 0, so the button must
    // also light up again.
    for (float z : {9.9f, 10.0f, 30.0f, 0.0f}) {
        world.Find("Sensor")->transform().SetPosition({0, 0, z});
        // The trigger measures the distance during the frame, so a move takes effect on the button
        // and on Blast after a step.
        Step();
        const bool near = z < 10;
        EXPECT_EQ(trigger.canBlast, near) << z;
        EXPECT_EQ(button.sprite, near ? "ui/blast_ready.png" : "ui/blast_off.png") << z;
        EXPECT_EQ(button.GetComponent<Animator>()->enabled(), near) << z;
        // Pressed at every position: in range it raises InRangeEvents, outside OutRangeEvents,
        // which gives two calls each over the four positions.
        trigger.Blast();
    }
    EXPECT_EQ(inRange.calls, 2);
    EXPECT_EQ(outRange.calls, 2);
}

TEST_F(MilitaryTest, SightAndFlightDataThatMakesNoSenseIsALocatedError) {
    struct Case {
        std::string component;
        std::string message;
    };
    // Each value breaks one rule: a negative radius or range, an angle above 360, and two
    // waypoints where a path needs three.
    const Case cases[] = {
        {R"({"type": "FieldOfView", "viewRadius": -5})",
         "/objects/0/components/0/viewRadius: expected a radius of 0 or more metres, got -5"},
        {R"({"type": "FieldOfView", "viewAngle": 400})",
         "/objects/0/components/0/viewAngle: expected an angle from 0 to 360 degrees, got 400"},
        {R"({"type": "FlightPath", "Waypoints": [[0, 0, 0], [1, 0, 0]]})",
         "/objects/0/components/0/Waypoints: expected at least 3 waypoints"},
        {R"({"type": "BombTrigger", "Range": -1})",
         "/objects/0/components/0/Range: expected a range of 0 or more metres, got -1"},
    };
    for (const Case& c : cases) {
        // Each component stands alone in a scene, as the first component of the first object, so
        // the path in the message is the same for every row up to the field's name.
        const LoadResult r = LoadSceneString(R"({"name": "Gameplay", "objects": [{"id": "Unit",
            "components": [)" + c.component + "]}]}");
        // Bad data fails the load as a whole and does not merely log a warning.
        EXPECT_FALSE(r.ok) << c.component;
        ASSERT_FALSE(r.errors.empty()) << c.component;
        // The message must name the scene file as well as the place within it, so that the entry
        // can be found. Both are searched for as parts of the text, which leaves its exact layout
        // free.
        EXPECT_NE(r.errors[0].find("content/scenes/test.json"), std::string::npos) << r.errors[0];
        EXPECT_NE(r.errors[0].find(c.message), std::string::npos) << r.errors[0];
    }
}

}  // namespace
