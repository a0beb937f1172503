// The physics system against the things the game leans on: bodies landing and resting, kinematic
// and static colliders following their transforms, layer filtering of queries and contacts,
// trigger and collision enter/exit, freezes, force modes and colliders read from scene data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "support/test_world.h"

namespace {

// Writes "Enter:Other" / "Exit:Other" lines for each trigger and collision callback it receives.
class ContactProbe : public Component, public ITriggerHandler, public ICollisionHandler {
  public:
    // Kept in order of arrival and compared whole, so a callback that is repeated, missing or out
    // of order fails a test just as a wrong name does.
    std::vector<std::string> lines;
    void OnTriggerEnter(Collider& o) override { lines.push_back("Enter:" + o.name()); }
    void OnTriggerExit(Collider& o) override { lines.push_back("Exit:" + o.name()); }
    // Solid contacts have words of their own, so when a collider switches between solid and
    // trigger the log shows which kind of contact began or ended.
    void OnCollisionEnter(Collider& o) override { lines.push_back("Hit:" + o.name()); }
    void OnCollisionExit(Collider& o) override { lines.push_back("Left:" + o.name()); }
};

// Adds a PhysicsWorld to the test's world and gives short builders for colliders and bodies. Tests
// move time on either through the base's StepSeconds and Step, or by calling
// physics.PhysicsStep(0.02f) when they need to look at the result of one single physics step.
class PhysicsTest : public TestWorld {
  protected:
    // The reference is bound from a call on world, which the base class supplies; bases are built
    // before members, so world is ready here.
    PhysicsTest() : physics(world.AddSystem<PhysicsWorld>()) {}

    template <class C>
    C& Make(const std::string& name, vec3 position, int layer = 0) {
        // Layer and position are set before the component is added, so the collider finds its
        // object already in place when it is attached.
        SceneObject& o = world.CreateObject(name);
        o.layer = layer;
        o.transform().SetPosition(position);
        return *o.AddComponent<C>();
    }
    // The size is the full extent: a ground at y -0.5 with height 1 has its top face at 0, and a
    // ball of radius 0.5 comes to rest on it at y 0.5.
    BoxCollider& Box(const std::string& name, vec3 position, vec3 size, int layer = 0) {
        auto& b = Make<BoxCollider>(name, position, layer);
        b.size = size;
        return b;
    }
    // The sphere keeps the default radius, which the expected heights take as 0.5. The body is
    // added to whatever Find returns for the name, so no other living object may have that name;
    // tests that loop destroy their ball each round.
    Rigidbody& Ball(const std::string& name, vec3 position, int layer = 0) {
        Make<SphereCollider>(name, position, layer);
        return *world.Find(name)->AddComponent<Rigidbody>();
    }
    static std::set<std::string> Names(const std::vector<Collider*>& cs) {
        // A set drops the order in which an overlap lists its hits, so the tests do not depend on
        // it. Two colliders with the same name would count as one.
        std::set<std::string> out;
        for (Collider* c : cs) out.insert(c->name());
        return out;
    }

    PhysicsWorld& physics;
};

// Both objects carry a probe, because each side has to hear of the contact under the other's name.
// The four seconds cover the fall, the settling and the wait before the body goes to sleep.
TEST_F(PhysicsTest, FallingSphereLandsOnStaticBoxRestsSleepsAndReportsTheContactOnce) {
    Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    Rigidbody& ball = Ball("Ball", {0, 3, 0});
    auto* probe = ball.gameObject().AddComponent<ContactProbe>();
    auto* groundProbe = world.Find("Ground")->AddComponent<ContactProbe>();

    StepSeconds(4);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(glm::length(ball.velocity()), 0, 0.01f);
    EXPECT_TRUE(ball.IsSleeping());
    ball.WakeUp();
    EXPECT_FALSE(ball.IsSleeping());
    // One line on each side: neither the steps spent resting nor falling asleep and being woken
    // may add a second Hit or a Left.
    EXPECT_EQ(probe->lines, std::vector<std::string>{"Hit:Ground"});
    EXPECT_EQ(groundProbe->lines, std::vector<std::string>{"Hit:Ball"});

    // Lifted away by game code, weightless: the contact ends once.
    ball.useGravity = false;
    // With no gravity and no velocity nothing moves the ball once it is placed, so its height must
    // still be 10 after the steps.
    ball.SetVelocity(vec3(0));
    ball.transform().SetPosition({0, 10, 0});
    StepSeconds(0.2f);
    EXPECT_NEAR(ball.transform().position().y, 10, 1e-4f);
    EXPECT_EQ(probe->lines, (std::vector<std::string>{"Hit:Ground", "Left:Ground"}));
}

// A floor made a trigger at run time lets the resting ball through; made solid again, it catches
// the ball falling onto it.
TEST_F(PhysicsTest, ACollidersTriggerSettingChangedAtRunTimeTakesEffectNextStep) {
    BoxCollider& floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    // The pit's top is at y -20, far under the floor. The log at the end has no line for it, so
    // the ball never gets that deep.
    Box("Pit", {0, -20.5f, 0}, {10, 1, 10});
    Rigidbody& ball = Ball("Ball", {0, 1, 0});
    auto* probe = ball.gameObject().AddComponent<ContactProbe>();
    StepSeconds(1);
    ASSERT_NEAR(ball.transform().position().y, 0.5f, 0.02f);

    floor.isTrigger = true;
    // The ball may have fallen asleep on the floor, and a sleeping body is not moved, so it is
    // woken to notice that its support is gone.
    ball.WakeUp();
    StepSeconds(0.5f);
    // Half a second of free fall at ordinary gravity is about 1.2 units, which takes the centre
    // from 0.5 to about -0.7. On a floor that was still solid it would stay at 0.5.
    EXPECT_LT(ball.transform().position().y, -0.5f) << "fell through the trigger";

    // The switch back and the move up both happen between two steps. The next step therefore meets
    // a solid floor with the ball far above it: the overlap ends with Exit:Floor, and Hit:Floor
    // comes only when the ball lands.
    floor.isTrigger = false;
    // Clears the speed gained in the fall, which would otherwise carry on after the ball is put
    // back above the floor.
    ball.SetVelocity(vec3(0));
    ball.transform().SetPosition({0, 3, 0});
    StepSeconds(2);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f) << "caught by the solid floor again";
    // Each change of kind ends the contact of the old kind and begins one of the new.
    EXPECT_EQ(probe->lines, (std::vector<std::string>{"Hit:Floor", "Left:Floor", "Enter:Floor",
                                                      "Exit:Floor", "Hit:Floor"}));
}

// Bullet's copy of a collider that is not simulated must follow the transform game code moves.
TEST_F(PhysicsTest, KinematicAndStaticCollidersFollowTheirTransformsIntoBullet) {
    // The same moves and checks run for a collider with a kinematic body and for one with no
    // Rigidbody at all.
    for (bool kinematic : {true, false}) {
        SCOPED_TRACE(kinematic ? "kinematic" : "static");
        BoxCollider& platform = Box("Platform", {0, 0, 0}, {1, 1, 1});
        if (kinematic) platform.gameObject().AddComponent<Rigidbody>()->isKinematic = true;
        for (int i = 1; i <= 10; ++i) {
            // Ten moves of 0.5 take the box from x 0 to x 5, each followed by a step that has to
            // carry the new place into Bullet.
            platform.transform().SetPosition({0.5f * i, 0, 0});
            physics.PhysicsStep(0.02f);
        }
        RaycastHit hit;
        // The box now spans x 4.5 to 5.5, so a hit at x 0 would mean that Bullet's copy had stayed
        // behind.
        EXPECT_FALSE(physics.Raycast({0, 5, 0}, {0, -1, 0}, 10, kAllLayers, hit));
        ASSERT_TRUE(physics.Raycast({5, 5, 0}, {0, -1, 0}, 10, kAllLayers, hit));
        EXPECT_EQ(hit.collider, &platform);
        // From y 5 down to the top face at 0.5 is 4.5.
        EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
        EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
        // The next round builds another Platform; one left over at x 5 would stand in the way of
        // the ray that must hit the new one.
        world.DestroyNow(platform.gameObject());
    }
}

// Spheres of radius 0.5 touch when their centres are 1 apart. The crate starts at 1.2, so the
// pusher reaches it after passing x 0.2, at about the sixth of 25 steps, and has to drive it ahead
// from there.
TEST_F(PhysicsTest, KinematicBodyPushesADynamicOne) {
    Rigidbody& pusher = Ball("Pusher", {0, 0, 0});
    pusher.isKinematic = true;
    Rigidbody& crate = Ball("Crate", {1.2f, 0, 0});
    crate.useGravity = false;
    for (int i = 1; i <= 25; ++i) {
        pusher.transform().SetPosition({0.04f * i, 0, 0});
        physics.PhysicsStep(0.02f);
    }
    // Just above the starting 1.2: the test asks that the push happens, not how far it goes.
    EXPECT_GT(crate.transform().position().x, 1.3f);
    // 25 moves of 0.04 make 1.0. The contact must not push the kinematic body off the place its
    // transform was given.
    EXPECT_NEAR(pusher.transform().position().x, 1.0f, 1e-5f);
}

// Bit n of a mask lets layer n through, so 1 << 9 takes B alone. Whether triggers count is a
// separate setting on the physics system, and it holds for overlaps as well as for rays.
TEST_F(PhysicsTest, LayerMasksAndTheTriggerSettingFilterRaysAndOverlaps) {
    // Along +z: a trigger on layer 0, A on layer 8, B on layer 9.
    Box("Trigger", {0, 0, 2}, vec3(1)).isTrigger = true;
    Box("A", {0, 0, 4}, vec3(1), 8);
    Box("B", {0, 0, 6}, vec3(1), 9);
    struct Case {
        int mask;
        bool hitTriggers;
        const char* first;  // nullptr: the ray hits nothing
        // From the origin to the near face: the boxes are 1 deep, so the one centred at z 4 is met
        // at 3.5. Not read when first is null.
        float distance;
        std::set<std::string> overlapping;
    };
    const Case cases[] = {
        {kAllLayers, true, "Trigger", 1.5f, {"Trigger", "A", "B"}},
        {kAllLayers, false, "A", 3.5f, {"A", "B"}},
        {1 << 9, true, "B", 5.5f, {"B"}},
        {(1 << 0) | (1 << 9), false, "B", 5.5f, {"B"}},
        {0, true, nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mask " + std::to_string(c.mask) + (c.hitTriggers ? " triggers" : ""));
        physics.queriesHitTriggers = c.hitTriggers;
        RaycastHit hit;
        // The direction is 2 long on purpose. The distance must come back in world units, 1.5 for
        // Trigger, and not as a multiple of the direction, which would be 0.75.
        const bool any = Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit, 100, c.mask);
        // An ASSERT, so that a wrong answer ends the test before hit.collider or a null first is
        // used below.
        ASSERT_EQ(any, c.first != nullptr);
        if (any) {
            EXPECT_EQ(hit.collider->name(), c.first);
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
            EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        }
        std::vector<Collider*> found;
        // Reaches from z 1.4 to 6.6 and so touches all three boxes; only the mask and the trigger
        // setting decide which are found.
        Physics::OverlapSphere({0, 0, 4}, 2.6f, found, c.mask);
        EXPECT_EQ(Names(found), c.overlapping);
        // The box is given by half extents and covers the same stretch of z as the sphere. Read as
        // full sizes, 2.6 would reach only from 2.7 to 5.3 and miss both Trigger and B.
        Physics::OverlapBox({0, 0, 4}, {0.5f, 0.5f, 2.6f}, found, math::kIdentity, c.mask);
        EXPECT_EQ(Names(found), c.overlapping);
    }
    // A short ray stops before anything.
    RaycastHit hit;
    // The nearest face is at 1.5 and the last case left triggers switched on, so 1.4 falls short
    // even of the trigger.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 1.4f));
    // A direction of zero length points nowhere, and the answer has to be no hit.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit));
}

TEST_F(PhysicsTest, IgnoredLayerPairsPassThroughEachOther) {
    for (bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "ignored" : "colliding");
        // The setting belongs to the system and not to the objects, so it outlives them; each
        // round sets it anew before its bodies are made.
        physics.IgnoreLayerCollision(8, 9, ignored);
        // Asked with the layers the other way round, since the pair has no order.
        EXPECT_EQ(physics.GetIgnoreLayerCollision(9, 8), ignored);
        BoxCollider& ground = Box("Ground", {0, -0.5f, 0}, {10, 1, 10}, 9);
        Rigidbody& ball = Ball("Ball", {0, 2, 0}, 8);
        StepSeconds(2);
        // Ignored, the ball drops through the ground and is far below -1 after two seconds.
        // Otherwise it lies on the top face at 0 with its centre at 0.5.
        if (ignored)
            EXPECT_LT(ball.transform().position().y, -1);
        else
            EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
        // Both go before the next round, because the Ball helper looks its object up by name and
        // could otherwise find this round's ball.
        world.DestroyNow(ground.gameObject());
        world.DestroyNow(ball.gameObject());
    }
}

// The same query has to find a collider in each state it passes through: just added, left alone
// for several steps, moved every step, moved once after resting, and added between two steps.
TEST_F(PhysicsTest, RaysFindCollidersWhetherBulletHoldsThemAsMovingOrResting) {
    // Ground on layer 9 under a kinematic body on layer 8 that moves every step.
    BoxCollider& ground = Box("Ground", {0, -0.5f, 0}, {10, 1, 10}, 9);
    Rigidbody& mover = Ball("Mover", {0, 2, 0}, 8);
    mover.isKinematic = true;
    // Drops a ray from y 5 to y -5 at the given x and names the nearest collider that the mask
    // lets through.
    auto down = [&](int mask, float x = 0) {
        RaycastHit hit;
        return Physics::Raycast({x, 5, 0}, {0, -1, 0}, hit, 10, mask) ? hit.collider->name()
                                                                      : std::string("none");
    };
    // Just made, before any step: everything is new to Bullet.
    EXPECT_EQ(down(1 << 9), "Ground");
    EXPECT_EQ(down(kAllLayers), "Mover");
    for (int i = 0; i < 10; ++i) {
        // Small moves upward, ending at y 2.09, keep the body changing place without taking it out
        // of the ray.
        mover.transform().SetPosition({0, 2 + 0.01f * static_cast<float>(i), 0});
        physics.PhysicsStep(0.02f);
    }
    // The ground has come to rest, the mover has not.
    EXPECT_EQ(down(1 << 9), "Ground");
    EXPECT_EQ(down(1 << 8), "Mover");
    // With both layers let through, the nearer hit has to win although one collider rests and the
    // other moves: the mover's top is near 2.6, the ground's at 0.
    EXPECT_EQ(down((1 << 8) | (1 << 9)), "Mover");
    // A static collider moved by game code, and one added between steps.
    ground.transform().SetPosition({20, -0.5f, 0});
    physics.PhysicsStep(0.02f);
    // The ground now spans x 15 to 25, so the ray at 20 meets it and the one at 0 must not.
    EXPECT_EQ(down(1 << 9, 20), "Ground");
    EXPECT_EQ(down(1 << 9), "none");
    Box("Late", {0, -0.5f, 0}, {10, 1, 10}, 9);
    EXPECT_EQ(down(1 << 9), "Late");
}

// A trigger box from -1 to 1 and a kinematic ball that starts outside it, with a probe on each.
// With the ball's radius of 0.5 the two overlap while its x lies between -1.5 and 1.5, which
// decides what each move below should log.
class TriggerTest : public PhysicsTest {
  protected:
    TriggerTest() {
        BoxCollider& zone = Box("Zone", {0, 0, 0}, vec3(2));
        zone.isTrigger = true;
        probe = zone.gameObject().AddComponent<ContactProbe>();
        mover = &Ball("Mover", {-5, 0, 0});
        mover->isKinematic = true;
        moverProbe = mover->gameObject().AddComponent<ContactProbe>();
    }
    void MoveTo(float x) {
        // One move is followed by exactly one physics step, so the log can be checked after each
        // place the ball visits.
        mover->transform().SetPosition({x, 0, 0});
        physics.PhysicsStep(0.02f);
    }
    ContactProbe* probe;
    ContactProbe* moverProbe;
    Rigidbody* mover;
};

TEST_F(TriggerTest, PassingThroughEntersAndExitsOnceOnBothSides) {
    // The stops at -1, 0, 0.5 and 1 are inside the zone. Staying there for several steps must not
    // repeat the enter.
    for (float x : {-3.0f, -1.0f, 0.0f, 0.5f, 1.0f, 3.0f, 5.0f}) MoveTo(x);
    EXPECT_EQ(probe->lines, (std::vector<std::string>{"Enter:Mover", "Exit:Mover"}));
    EXPECT_EQ(moverProbe->lines, (std::vector<std::string>{"Enter:Zone", "Exit:Zone"}));
}

TEST_F(TriggerTest, LeavingByDestroyOrDisableStillExits) {
    MoveTo(0);
    MoveTo(0.1f);
    ASSERT_EQ(probe->lines, std::vector<std::string>{"Enter:Mover"});

    // The ball stays inside the zone, so the exit must come from the collider being switched off
    // and not from any movement.
    mover->collider()->SetEnabled(false);
    MoveTo(0.2f);
    EXPECT_EQ(probe->lines, (std::vector<std::string>{"Enter:Mover", "Exit:Mover"}));
    mover->collider()->SetEnabled(true);
    // Switched on again inside the zone, the collider counts as entering anew, which adds the
    // third line.
    MoveTo(0.3f);
    EXPECT_EQ(probe->lines.size(), 3u);
    EXPECT_EQ(probe->lines.back(), "Enter:Mover");

    world.Destroy(mover->gameObject());
    // Steps the world instead of calling MoveTo, which would reach through mover after its object
    // is destroyed. The probe writes the other collider's name, so the exit has to be delivered
    // while that collider can still be read.
    Step(3);
    EXPECT_EQ(probe->lines,
              (std::vector<std::string>{"Enter:Mover", "Exit:Mover", "Enter:Mover", "Exit:Mover"}));
}

TEST_F(TriggerTest, IgnoredCollidersHearNothingOfEachOtherUntilToldAgain) {
    Collider& zone = *world.Find("Zone")->GetComponent<Collider>();
    Collider& ball = *mover->collider();
    MoveTo(0);
    ASSERT_EQ(probe->lines, std::vector<std::string>{"Enter:Mover"});
    // Ignoring ends the overlap at the next step, on both sides.
    PhysicsWorld::IgnoreCollision(zone, ball);
    // Set as zone and ball, asked as ball and zone: the pair has no order.
    EXPECT_TRUE(PhysicsWorld::GetIgnoreCollision(ball, zone));
    MoveTo(0.1f);
    EXPECT_EQ(probe->lines, (std::vector<std::string>{"Enter:Mover", "Exit:Mover"}));
    EXPECT_EQ(moverProbe->lines, (std::vector<std::string>{"Enter:Zone", "Exit:Zone"}));
    // Not while moving through, nor after the ball's body is built again.
    ball.SetEnabled(false);
    // Switching the collider off and on gives it a new body, so the ignored pair must belong to
    // the collider, which lasts, and not to the body.
    ball.SetEnabled(true);
    for (float x : {0.2f, -0.2f, 0.3f}) MoveTo(x);
    // Still only the two lines from before: the moves inside the zone added nothing.
    EXPECT_EQ(probe->lines.size(), 2u);
    // Told again, the next step finds them overlapping.
    PhysicsWorld::IgnoreCollision(ball, zone, false);
    MoveTo(0.4f);
    EXPECT_EQ(probe->lines.back(), "Enter:Mover");
    EXPECT_EQ(moverProbe->lines.back(), "Enter:Zone");
    // A collider destroyed is forgotten: one made in its place pairs as usual.
    PhysicsWorld::IgnoreCollision(zone, ball);
    // The pair is ignored at the moment the ball dies. A new collider may be given the same
    // address, so an entry left behind could silence the wrong one. From here on ball, mover and
    // moverProbe must not be used.
    world.DestroyNow(mover->gameObject());
    Rigidbody& next = Ball("Next", {0, 0, 0});
    next.isKinematic = true;
    physics.PhysicsStep(0.02f);
    EXPECT_FALSE(PhysicsWorld::GetIgnoreCollision(zone, *next.collider()));
    // Next was made at the centre of the zone, so its first step already has to report it.
    EXPECT_EQ(probe->lines.back(), "Enter:Next");
}

// Solid bodies tumbling through trigger volumes: the triggers' pairs come and go (or are ignored
// altogether) without changing the order in which the solver meets the solid contacts, so the
// bodies end bit for bit where they would have.
TEST(PhysicsOrder, IgnoringTriggerPairsLeavesTheSolidBodiesBitForBitWhereTheyWouldBe) {
    // Builds and runs the whole scene in a World of its own and returns where the crates end. Both
    // runs create the same objects in the same order with the same numbers; the ignored pairs are
    // the only difference, so they alone can account for a differing bit.
    auto run = [](bool ignoreTriggers) {
        World w;
        PhysicsWorld& pw = w.AddSystem<PhysicsWorld>();
        auto make = [&](const char* name, vec3 at) -> SceneObject& {
            SceneObject& o = w.CreateObject(name);
            o.transform().SetPosition(at);
            return o;
        };
        make("Ground", {0, -0.5f, 0}).AddComponent<BoxCollider>()->size = {20, 1, 20};
        std::vector<Rigidbody*> crates;
        std::vector<Collider*> solids, triggers;
        for (int i = 0; i < 12; ++i) {
            // The crates start 1.1 apart in height and are shifted by 0, 0.3 or 0.6 in x and by 0
            // or 0.2 in z. The uneven pile gives the solver many solid contacts at once.
            SceneObject& o = make("Crate", {0.3f * static_cast<float>(i % 3),
                                            0.6f + 1.1f * static_cast<float>(i), 0.2f * (i % 2)});
            solids.push_back(o.AddComponent<BoxCollider>());
            crates.push_back(o.AddComponent<Rigidbody>());
            // Feet: kinematic trigger spheres, off-centre on their objects, sweeping the pile.
            SceneObject& f = make("Foot", {-3, 0.5f + 0.5f * static_cast<float>(i), 0});
            auto* sphere = f.AddComponent<SphereCollider>();
            sphere->center = {0, 0.1f, 0};
            sphere->isTrigger = true;
            f.AddComponent<Rigidbody>()->isKinematic = true;
            triggers.push_back(sphere);
        }
        // Foot i ignores the crates whose index has the same parity: foot 1 skips crates 1, 3, 5
        // and so on. That is 72 of the 144 pairs; the others still come and go in both runs.
        if (ignoreTriggers)
            for (size_t i = 0; i < triggers.size(); ++i)
                for (size_t j = i % 2; j < solids.size(); j += 2)
                    PhysicsWorld::IgnoreCollision(*triggers[i], *solids[j]);
        for (int step = 0; step < 240; ++step) {
            for (size_t i = 0; i < triggers.size(); ++i) {
                // fmod keeps the fraction, so x sweeps from -3 towards 3 and then jumps back. Foot
                // 0 moves 0.078 a step and needs about 77 steps for a sweep, foot 11 moves twelve
                // times as fast, so the overlaps begin and end at different times.
                const float x = -3 + 6 * std::fmod(0.013f * static_cast<float>(step * (i + 1)), 1);
                triggers[i]->transform().SetPosition({x, 0.5f + 0.5f * static_cast<float>(i), 0});
            }
            pw.PhysicsStep(0.02f);
        }
        std::vector<vec3> at;
        for (Rigidbody* c : crates) at.push_back(c->transform().position());
        return at;
    };
    const std::vector<vec3> paired = run(false), ignored = run(true);
    ASSERT_EQ(paired.size(), ignored.size());
    for (size_t i = 0; i < paired.size(); ++i) {
        // Compared exactly and not within a tolerance: the rounding of a float sum depends on the
        // order of its terms, so a changed order of contacts may show only in the last bits.
        EXPECT_EQ(paired[i].x, ignored[i].x) << "crate " << i;
        EXPECT_EQ(paired[i].y, ignored[i].y) << "crate " << i;
        EXPECT_EQ(paired[i].z, ignored[i].z) << "crate " << i;
    }
}

TEST_F(PhysicsTest, FreezeFlagsHoldTheirAxes) {
    struct Case {
        int constraints;
        // What has to change in each case. No velocity is given along y, so only gravity can move
        // the body that way.
        bool movesX, movesY, turns;
    };
    using namespace RigidbodyConstraints;
    const Case cases[] = {
        {None, true, true, true},
        {FreezePositionY, true, false, true},
        {FreezePositionX, false, true, true},
        {FreezeRotation, true, true, false},
        {FreezeAll, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("constraints " + std::to_string(c.constraints));
        Rigidbody& body = Ball("Body", {0, 0, 0});
        body.constraints = c.constraints;
        // Speed 1 for ten steps of 0.02 s gives 0.2 along x, and gravity at its usual strength
        // about as much along y, both well over the 0.05 asked below. The velocity is set on a
        // frozen axis too, and there it must not lead to movement.
        body.SetVelocity({1, 0, 0});
        body.SetAngularVelocity({0, 5, 0});
        for (int i = 0; i < 10; ++i) physics.PhysicsStep(0.02f);
        const Transform& t = body.transform();
        EXPECT_EQ(std::abs(t.position().x) > 0.05f, c.movesX);
        EXPECT_EQ(std::abs(t.position().y) > 0.05f, c.movesY);
        EXPECT_EQ(math::Angle(t.rotation(), math::kIdentity) > 1, c.turns);
        // The next case builds its own Body, which has to start without the old one in its place
        // and under its name.
        world.DestroyNow(body.gameObject());
    }
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsTheirUnitsSay) {
    // 10 along x on 2 kg for one 0.02 s step; a force lasts that one step only.
    struct Case {
        ForceMode mode;
        // Force: 10 / 2 kg * 0.02 s = 0.1. Acceleration leaves out the mass: 10 * 0.02 = 0.2.
        // Impulse leaves out the time: 10 / 2 = 5. VelocityChange leaves out both: 10.
        float speed;
    };
    for (Case c : {Case{ForceMode::Force, 0.1f}, Case{ForceMode::Acceleration, 0.2f},
                   Case{ForceMode::Impulse, 5}, Case{ForceMode::VelocityChange, 10}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Rigidbody& body = Ball("Body", {0, 0, 0});
        body.useGravity = false;
        body.mass = 2;
        // Called before the body has seen a step, so the force has to be kept until the first one.
        body.AddForce({10, 0, 0}, c.mode);
        physics.PhysicsStep(0.02f);
        EXPECT_NEAR(body.velocity().x, c.speed, 1e-4f);
        // No force is added for this step. One that was kept would raise the Force case from 0.1
        // to 0.2.
        physics.PhysicsStep(0.02f);
        EXPECT_NEAR(body.velocity().x, c.speed, 1e-4f);
        EXPECT_NEAR(body.velocity().y, 0, 1e-6f);
        world.DestroyNow(body.gameObject());
    }
}

TEST_F(PhysicsTest, ARigidbodyDrivesItsOwnBodyAsBodiesComeAndGo) {
    Rigidbody& a = Ball("A", {0, 0, 0});
    a.useGravity = false;
    physics.PhysicsStep(0.02f);
    // How far each moves along its axis in one step after being set going.
    auto moved = [&](Rigidbody& r, int axis) {
        // Measures a difference, so it works wherever the body happens to be. Each call is one
        // physics step for all bodies, not just for the one asked about.
        const float from = r.transform().position()[axis];
        physics.PhysicsStep(0.02f);
        return r.transform().position()[axis] - from;
    };
    // A copy of a body in the world has a body of its own; each hears only what it is told.
    Rigidbody& b = *world.Instantiate(a.gameObject(), vec3{0, 0, 10}, math::kIdentity)
                        ->GetComponent<Rigidbody>();
    a.SetVelocity({1, 0, 0});
    b.SetVelocity({0, 0, 2});
    EXPECT_NEAR(moved(a, 0), 0.02f, 1e-5f);
    // B moved during the step that measured A: 10 + 2 * 0.02 = 10.04.
    EXPECT_NEAR(b.transform().position().z, 10.04f, 1e-5f);
    EXPECT_FLOAT_EQ(a.velocity().x, 1);
    EXPECT_FLOAT_EQ(b.velocity().z, 2);
    // Out of the world and in again, then rebuilt as kinematic and back: told through the new
    // body each time.
    Collider& ac = *a.collider();
    ac.SetEnabled(false);
    // With the collider off, the velocity has to come from what the component kept. The 3 set in
    // the meantime must reach the next body: 3 * 0.02 = 0.06.
    EXPECT_FLOAT_EQ(a.velocity().x, 1);
    a.SetVelocity({3, 0, 0});
    ac.SetEnabled(true);
    EXPECT_NEAR(moved(a, 0), 0.06f, 1e-5f);
    a.isKinematic = true;
    // Each change gets a step of its own. Set and cleared between the same two steps, the flag
    // would look unchanged.
    physics.PhysicsStep(0.02f);
    a.isKinematic = false;
    physics.PhysicsStep(0.02f);
    a.SetVelocity({4, 0, 0});
    EXPECT_NEAR(moved(a, 0), 0.08f, 1e-5f);
    // Its collider gone, it answers from what it kept.
    world.DestroyNow(ac);
    // ac refers to a destroyed collider from here on; only the Rigidbody is asked.
    EXPECT_FLOAT_EQ(a.velocity().x, 4);
    // Nothing done to A may have touched B, which still covers 2 * 0.02 in a step.
    EXPECT_NEAR(moved(b, 2), 0.04f, 1e-5f);
}

TEST_F(PhysicsTest, ClosestPointLiesOnTheSurfaceOrIsThePointInside) {
    BoxCollider& box = Box("Box", {10, 0, 0}, {2, 2, 2});
    // The centre is an offset from the object, so the box spans y 0 to 2. The point at y 5 maps to
    // the top at 2, while the one at 1.5 is inside and comes back unchanged.
    box.center = {0, 1, 0};
    auto& sphere = Make<SphereCollider>("Sphere", {0, 0, 0});
    sphere.transform().SetLocalScale(vec3(2));                      // radius 1
    // The height includes the round ends: the tips are at y -1 and 1, and the straight part runs
    // from -0.5 to 0.5. A point beside it at y 0.2 therefore maps straight across to x -9.5.
    auto& capsule = Make<CapsuleCollider>("Capsule", {-10, 0, 0});  // axis y, r 0.5, 2 tall
    struct Case {
        const Collider* c;
        vec3 point, expected;
    };
    const Case cases[] = {
        {&box, {10, 5, 0}, {10, 2, 0}},       {&box, {10, 1.5f, 0}, {10, 1.5f, 0}},
        {&sphere, {3, 0, 0}, {1, 0, 0}},      {&sphere, {0.2f, 0, 0}, {0.2f, 0, 0}},
        {&capsule, {-10, 5, 0}, {-10, 1, 0}}, {&capsule, {-7, 0.2f, 0}, {-9.5f, 0.2f, 0}},
    };
    for (const Case& c : cases) {
        // No step has run, so the answer must already reflect the fields and transforms set above.
        const vec3 got = Physics::ClosestPoint(*c.c, c.point);
        EXPECT_NEAR(glm::length(got - c.expected), 0, 1e-4f) << c.c->name();
    }
}

TEST_F(PhysicsTest, CollidersFromSceneDataSimulate) {
    LoadResult r = LoadSceneString(R"({ "name": "Test", "objects": [
        { "id": "Ground", "position": [0, -1, 0], "layer": "Ground",
          "components": [ { "type": "BoxCollider", "size": [20, 2, 20] } ] },
        { "id": "Ball", "position": [0, 4, 0], "components": [
            { "type": "SphereCollider", "radius": 0.25, "center": [0, 0.25, 0] },
            { "type": "Rigidbody", "mass": 3, "collisionDetectionMode": "Continuous" } ] },
        { "id": "Pill", "position": [3, 4, 0], "components": [
            { "type": "CapsuleCollider", "radius": 0.5, "height": 2, "direction": 1 },
            { "type": "Rigidbody", "constraints": 112 } ] } ] })");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    StepSeconds(3);
    // The ground's top is at -1 + 1 = 0. The ball's centre is offset by its own radius of 0.25,
    // which puts the object's origin at the sphere's lowest point, so it rests at 0 and not at
    // 0.25.
    EXPECT_NEAR(world.Find("Ball")->transform().position().y, 0, 0.02f);
    // Half of the height of 2, so the pill must still be standing upright on the ground.
    EXPECT_NEAR(world.Find("Pill")->transform().position().y, 1, 0.02f);
    RaycastHit hit;
    // The mask lets only layer 3 through, so a hit shows that the layer name in the data was
    // turned into that number.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100, 1 << 3));
    EXPECT_EQ(hit.collider->name(), "Ground");
}

TEST_F(PhysicsTest, BadColliderDataIsALocatedErrorAndNothingRuns) {
    struct Case {
        const char* component;
        // Looked for as a part of the error, so it may be just the beginning of the message; the
        // last case gives only the path.
        const char* message;
    };
    const Case cases[] = {
        {R"({ "type": "SphereCollider", "radius": -1 })",
         "/objects/0/components/0/radius: expected a radius of 0 or more, got -1"},
        {R"({ "type": "BoxCollider", "size": [1, -2, 1] })",
         "/objects/0/components/0/size: expected three sizes of 0 or more"},
        {R"({ "type": "CapsuleCollider", "direction": 3 })",
         "/objects/0/components/0/direction: expected an axis"},
        {R"({ "type": "Rigidbody", "mass": 0 })",
         "/objects/0/components/0/mass: expected a mass above 0, got 0"},
        {R"({ "type": "Rigidbody", "collisionDetectionMode": "Sometimes" })",
         "/objects/0/components/0/collisionDetectionMode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        LoadResult r =
            LoadSceneString(std::string(R"({ "name": "Test", "objects": [ )") +
                            R"({ "id": "A", "components": [ )" + c.component + " ] } ] }");
        EXPECT_FALSE(r.ok);
        // One bad value gives one error, with no others following from it.
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_NE(r.errors[0].find("content/scenes/test.json: "), std::string::npos) << r.errors[0];
        EXPECT_NE(r.errors[0].find(c.message), std::string::npos) << r.errors[0];
    }
    // Steps the world after all the failed loads: nothing half built may have been left behind for
    // the physics to trip over.
    Step(2);
}

}  // namespace
