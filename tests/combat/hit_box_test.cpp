// Hit boxes: the volume that follows its transform, the per-step query, the own character skipped,
// a hit for every overlapping collider in every step, and the radius operations of animation
// events.
#include <cmath>

#include "combat_fixture.h"
#include "platform/reflect/registry.h"

namespace combat_test {
namespace {

TEST_F(CombatTest, OwnCollidersAreNeverHitButMakeTheBoxColliding) {
    MakeApe();
    box->mask = 1 << kPlayerLayer;  // only the ape's own capsule is in reach
    Steps(1);
    EXPECT_EQ(box->OwnHurtBox(), own);
    EXPECT_EQ(box->_state, ColliderState::Closed) << "closed until an attack opens it";

    box->startCheckingCollision();
    Steps(3);
    EXPECT_TRUE(own->hits.empty());
    EXPECT_EQ(box->_state, ColliderState::Colliding);

    // Nothing in reach: the box goes back to open, still querying.
    box->mask = 1 << kEnemyLayer;
    Steps(1);
    EXPECT_EQ(box->_state, ColliderState::Open);
    box->stopCheckingCollision();
    EXPECT_EQ(box->_state, ColliderState::Closed);
}

TEST_F(CombatTest, EveryOverlappingColliderIsHitInEveryStepWithItsOwnHitPoint) {
    MakeApe();
    // The hand turned to face +x, the box pushed 3 m along its forward: only there does it reach.
    box->transform().SetRotation(math::AngleAxis(90, math::kUp));
    box->BoxPosition = {0, 0, 3};
    HitProbe* victim = Dummy("Victim", {3, 0, 0.5f});
    Dummy("VictimArm", {3, 0, 1.2f}, &victim->transform());  // a second collider, same receiver
    HitProbe* bystander = Dummy("Bystander", {0, 0, 3.5f});
    box->hitData.Damage = 7;

    Steps(2);
    EXPECT_TRUE(victim->hits.empty()) << "a closed box queries nothing";

    box->startCheckingCollision();
    Steps(3);
    ASSERT_EQ(victim->hits.size(), 6u) << "two colliders, three steps, no memory of who was hit";
    EXPECT_TRUE(bystander->hits.empty());
    EXPECT_NEAR(box->boxCenter().x, 3, 1e-4f);
    // Each call sees the point of its own collider nearest the hand (2.5, 0, 0.5 or 0.7).
    int body = 0, arm = 0;
    for (const HitData& h : victim->hits) {
        EXPECT_EQ(h.Damage, 7);
        EXPECT_NEAR(h.HitPoint.x, 2.5f, 1e-3f);
        body += std::abs(h.HitPoint.z - 0.5f) < 1e-3f;
        arm += std::abs(h.HitPoint.z - 0.7f) < 1e-3f;
    }
    EXPECT_EQ(body, 3);
    EXPECT_EQ(arm, 3);
}

TEST_F(CombatTest, RadiusGrowsByAnimationEventsUntilReset) {
    MakeApe();
    box->useSphere = true;
    box->Sphereradius = 1;
    box->BoxPosition = {0, 0, 10};                  // a sphere ignores the box offset
    HitProbe* victim = Dummy("Victim", {0, 0, 5});  // its face 4 m from the hand
    Steps(1);
    box->startCheckingCollision();

    struct Step {
        const char* operation;
        float arg;
        float radius;
        bool hit;
    };
    const Step steps[] = {
        {"SetRadius", 2, 3, false},
        {"SetRadius", 2, 5, true},
        {"ResetRadius", 0, 1, false},
    };
    for (const Step& s : steps) {
        victim->hits.clear();
        const bool found =
            s.arg != 0 ? CallOperation(*box, s.operation, s.arg) : CallOperation(*box, s.operation);
        ASSERT_TRUE(found) << s.operation;
        EXPECT_FLOAT_EQ(box->Sphereradius, s.radius) << s.operation;
        Steps(1);
        EXPECT_EQ(!victim->hits.empty(), s.hit) << s.operation << " to " << s.radius;
    }
}

}  // namespace
}  // namespace combat_test
