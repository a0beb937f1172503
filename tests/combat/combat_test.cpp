// Melee combat: starting an attack (free check, tank choice, turn toward the nearest enemy) and the
// attack state hook (hit window, recovery time, combo chain, push, exit).
#include "combat_fixture.h"
#include "game/combat/attack_hook.h"
#include "platform/reflect/registry.h"

namespace combat_test {
namespace {

// Counts the entries of the state it sits on.
struct EnterCounter : StateHook {
    static int& entries() {
        static int n = 0;
        return n;
    }
    void OnStateEnter(Animator&, const AnimatorStateInfo&) override { ++entries(); }
};

// Attack1 (window 0.3..0.6, chains after 0.5 to Attack2), Attack2 (whole-state window, chains
// after 0.9 to Attack4), Attack4 (chains at any time to Attack3), Attack3 (the tank smash, ends
// the combo). States without clips
// last one second, so normalized time is seconds.
std::string Controller(const std::string& attack1Extra = "") {
    return R"({"parameters": [{"name": "AttackMode", "type": "bool"},
        {"name": "IsAttacking", "type": "bool"}, {"name": "DamageReceiving", "type": "bool"},
        {"name": "FreezeRotation", "type": "bool"}],
      "layers": [{"defaultState": "Idle", "states": [
        {"name": "Idle", "loop": true},
        {"name": "Attack1", "hooks": [{"type": "Attack", "AttackRange": {"min": 0.3, "max": 0.6},
            "NextAttackTime": 0.5, "NextAttack": "Attack2",
            "hitData": {"Damage": 20, "DamageAnimation": "HitFront"})" +
           attack1Extra + R"(}]},
        {"name": "Attack2", "hooks": [{"type": "CombatTestEnterCounter"}, {"type": "Attack",
            "AttackRange": {"min": 0, "max": 1}, "NextAttackTime": 0.9, "NextAttack": "Attack4",
            "hitData": {"Damage": 30}}]},
        {"name": "Attack4", "hooks": [{"type": "Attack", "NextAttackTime": 0,
            "NextAttack": "Attack3", "hitData": {"Damage": 35}}]},
        {"name": "Attack3", "hooks": [{"type": "Attack", "hitData": {"Damage": 40}}]}],
      "transitions": [
        {"from": "Attack1", "to": "Idle", "hasExitTime": true, "exitTime": 1},
        {"from": "Attack2", "to": "Idle", "hasExitTime": true, "exitTime": 1},
        {"from": "Attack4", "to": "Idle", "hasExitTime": true, "exitTime": 1},
        {"from": "Attack3", "to": "Idle", "hasExitTime": true, "exitTime": 1}]}]})";
}

class AttackTest : public CombatTest {
  protected:
    AttackTest() {
        RegisterStateHook<EnterCounter>(Registry::Global(), "CombatTestEnterCounter");
        EnterCounter::entries() = 0;
    }
    // One frame with the attack button held, as the input component drives it.
    void Press() {
        combat->AttackInput = true;
        combat->Attack();
        world.Frame(kDt);
        combat->AttackInput = false;
    }
    // Frames until the layer's state has run `t` of its normalized time, no button.
    void RunTo(float t) {
        for (int guard = 0; animator->normalizedTime() + kDt < t && guard < 600; ++guard) {
            combat->Attack();
            world.Frame(kDt);
        }
    }
    std::string State() const { return std::string(animator->GetCurrentStateName()); }
    std::string Next() const { return std::string(animator->GetNextStateName()); }
};

TEST_F(AttackTest, PressIsIgnoredWhileAttackingOrBeingHit) {
    MakeApe(Controller());
    Frames(1);
    for (const char* busy : {"AttackMode", "IsAttacking", "DamageReceiving"}) {
        animator->SetBool(busy, true);
        Press();
        EXPECT_EQ(State(), "Idle") << busy;
        EXPECT_EQ(Next(), "") << busy;
        animator->SetBool(busy, false);
    }
    Press();
    EXPECT_EQ(Next(), "Attack1");
}

TEST_F(AttackTest, TankInRangeSelectsTheSmashAndTheTurnGoesToTheNearestEnemy) {
    MakeApe(Controller());
    Dummy("Tank", {0, 0, 2}, nullptr, kVehicleLayer);
    Dummy("Near", {3, 0, 0});
    Dummy("Far", {-4, 0, 0});
    Dummy("OutOfRange", {0, 0, -4.9f});
    // A trigger volume on the enemy layer, nearest of all, is not a body to face.
    Dummy("Aura", {0, 0, -1.5f})->GetComponent<BoxCollider>()->isTrigger = true;
    Frames(1);
    Press();
    EXPECT_EQ(Next(), "Attack3");
    const vec3 f = combat->transform().forward();
    EXPECT_NEAR(f.x, 1, 1e-4f);
    EXPECT_NEAR(f.y, 0, 1e-4f);
}

TEST_F(AttackTest, WithNoEnemyInRangeTheAttackPlaysInTheCurrentFacing) {
    MakeApe(Controller());
    Dummy("Distant", {0, 0, 9});
    combat->layerMask = 1 << kEnemyLayer | 1 << kPlayerLayer;  // its own capsule is never a foe
    const quat facing = math::AngleAxis(30, math::kUp);
    combat->transform().SetRotation(facing);
    Frames(1);
    Press();
    EXPECT_EQ(Next(), "Attack1");
    EXPECT_LT(math::Angle(combat->transform().rotation(), facing), 1e-3f);
}

// The road of one punch: the record the hit box delivers, its window, the exit.
TEST_F(AttackTest, AttackStateOpensTheBoxInItsWindowAndHandsItsRecord) {
    MakeApe(Controller());
    HitProbe* victim = Dummy("Victim", {0, 0, 1});
    Frames(1);
    Press();
    RunTo(0.29f);
    EXPECT_EQ(State(), "Attack1");
    EXPECT_TRUE(animator->GetBool("AttackMode"));
    EXPECT_FALSE(animator->GetBool("IsAttacking")) << "outside the window";
    EXPECT_TRUE(animator->GetBool("FreezeRotation"));
    EXPECT_EQ(box->_state, ColliderState::Closed);
    EXPECT_TRUE(victim->hits.empty());

    RunTo(0.45f);
    EXPECT_TRUE(animator->GetBool("IsAttacking"));
    ASSERT_FALSE(victim->hits.empty());
    const HitData& hit = victim->hits.back();
    EXPECT_EQ(hit.Damage, 20);
    EXPECT_EQ(hit.DamageAnimation, "HitFront");
    EXPECT_EQ(hit.Enemy.get(), animator);
    EXPECT_NEAR(hit.RecoverTime, 0.4f, 1e-5f) << "window width 0.3 plus the hit pause";

    RunTo(0.7f);
    const size_t hits = victim->hits.size();
    EXPECT_EQ(box->_state, ColliderState::Closed);
    RunTo(0.95f);
    EXPECT_EQ(victim->hits.size(), hits);
    EXPECT_FALSE(animator->GetBool("FreezeRotation"));
    Frames(6);
    EXPECT_EQ(State(), "Idle");
    EXPECT_FALSE(animator->GetBool("AttackMode"));
    EXPECT_FALSE(animator->GetBool("IsAttacking"));
}

TEST_F(AttackTest, RecoverTimeComesFromTheWindowOrTheOverride) {
    struct Case {
        const char* extra;
        float recover;
    };
    const Case cases[] = {
        {"", 0.4f},
        {R"(, "hitData": {"overrideRecoverTime": true, "RecoveTimeOverride": 1.5})", 1.6f},
    };
    for (const Case& c : cases) {
        MakeApe(Controller(c.extra));
        Frames(1);
        Press();
        EXPECT_NEAR(box->hitData.RecoverTime, c.recover, 1e-5f) << c.extra;
        world.DestroyNow(combat->gameObject());
    }
}

TEST_F(AttackTest, WindowIsOpenForTheWholeStateExceptItsEndPoints) {
    MakeApe(Controller());
    Frames(1);
    animator->speed = 0;  // the state holds where it is put
    for (float t : {0.0f, 0.001f, 0.5f, 0.999f, 1.0f}) {
        animator->Play("Attack2", 0, t);
        Frames(1);
        const bool open = t > 0 && t < 1;
        EXPECT_EQ(animator->GetBool("IsAttacking"), open) << t;
        EXPECT_EQ(box->_state != ColliderState::Closed, open) << t;
    }
}

TEST_F(AttackTest, ComboChainsOncePerVisitAfterNextAttackTime) {
    MakeApe(Controller());
    HitProbe* foe = Dummy("Foe", {3, 0, 0});
    Frames(1);
    Press();
    RunTo(0.4f);
    Press();  // before NextAttackTime: lost, not buffered
    RunTo(0.52f);
    EXPECT_EQ(State(), "Attack1");
    EXPECT_EQ(Next(), "");

    Press();
    EXPECT_EQ(Next(), "Attack2");
    // Further presses in the same visit of Attack1 neither chain again nor turn again.
    foe->transform().SetPosition({-3, 0, 0});
    Press();
    Press();
    EXPECT_NEAR(combat->transform().forward().x, 1, 1e-4f);
    Frames(6);  // the rest of the 0.1 s fade
    EXPECT_EQ(State(), "Attack2");
    EXPECT_EQ(EnterCounter::entries(), 1);
    EXPECT_EQ(box->hitData.Damage, 30) << "the new state's record is in the box";

    RunTo(0.95f);
    Press();
    EXPECT_EQ(Next(), "Attack4");
    // NextAttackTime 0: any press after the first frame of the state chains at once.
    Frames(7);
    ASSERT_EQ(State(), "Attack4");
    Press();
    EXPECT_EQ(Next(), "Attack3");
}

TEST_F(AttackTest, ComboEndsWhenTheLastStateHasNoNextAttack) {
    MakeApe(Controller());
    Frames(1);
    animator->Play("Attack3");
    Frames(2);
    Press();
    EXPECT_EQ(State(), "Attack3");
    EXPECT_EQ(Next(), "");
}

TEST_F(AttackTest, PushIsAppliedInTheBodysFrameInsideItsRange) {
    MakeApe(Controller(R"(, "Range": {"min": 0.2, "max": 0.4}, "m_ForceMode": "VelocityChange",
        "Direction": [0, 0, 0.5])"));
    rb->drag = 0;
    combat->transform().SetRotation(math::AngleAxis(90, math::kUp));  // forward is +x
    Frames(1);
    Press();
    RunTo(0.19f);
    EXPECT_NEAR(glm::length(rb->velocity()), 0, 1e-4f);
    RunTo(0.41f);
    const vec3 v = rb->velocity();
    EXPECT_GT(v.x, 4.0f) << "about a dozen frames of 0.5 m/s each";
    EXPECT_NEAR(v.z, 0, 1e-3f);
    const float pushed = v.x;
    RunTo(0.6f);
    EXPECT_NEAR(rb->velocity().x, pushed, 0.5f) << "no push after the range";
}

}  // namespace
}  // namespace combat_test
