// The road of one punch on shipped content: the ape's model and controller, a hit box in front of
// its body and a city tower; one press lands the jab once, a late second press chains the hook.
#include "combat_fixture.h"
#include "game/levels/building.h"

namespace combat_test {
namespace {

// BuildingsHealth is static and outlives a test, so it is set to 10 before each test and put back
// to 10 afterwards, whatever happened in between.
class ShippedPunch : public CombatTest {
  protected:
    ShippedPunch() { building::BuildingsHealth = 10; }
    ~ShippedPunch() override { building::BuildingsHealth = 10; }

    // A failed ASSERT only returns from Load, leaving the pointers below unset. That is why each
    // test wraps the call in ASSERT_NO_FATAL_FAILURE.
    void Load() {
        const LoadResult r = LoadSceneString(R"({"name": "Gameplay", "objects": [
          {"id": "Ape", "layer": "Player", "components": [
              {"type": "CapsuleCollider", "radius": 1.5, "height": 6, "center": [0, 3, 0]},
              {"type": "Rigidbody", "useGravity": false, "mass": 100},
              {"type": "CombatMechanics", "m_HitBox": "#Fist:HitBox", "layerMask": ["Enemy"],
               "TanklayerMask": ["Vehicle"]}],
           "children": [
              {"id": "Model", "prefab": "prefabs/ape_model.json", "components": [
                  {"type": "Animator", "controller": "animation/brakka.controller.json"}]},
              {"id": "Fist", "position": [0, 3, 2], "components": [{"type": "HitBox",
                  "useSphere": true, "Sphereradius": 1.5, "mask": ["Building", "Enemy"]}]}]},
          {"id": "Tower", "prefab": "prefabs/building.json", "position": [0, 0, 11],
           "scale": [16, 40, 16]}]})");
        ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        combat = world.Find("Ape")->GetComponent<CombatMechanics>();
        animator = world.Find("Ape/Model")->GetComponent<Animator>();
        tower = world.Find("Tower")->GetComponent<building>();
        box = world.Find("Ape/Fist")->GetComponent<HitBox>();
    }
    void Play(float seconds, bool pressAtStart = false) {
        // Adding 0.5 rounds to the nearest frame, so a quotient just under a whole number does not
        // lose one.
        const int frames = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < frames; ++i) {
            // The input is true for the first frame at most, so one Play is at most one press. It
            // is set before Attack, which reads it ahead of the frame.
            combat->AttackInput = pressAtStart && i == 0;
            combat->Attack();
            world.Frame(kDt);
        }
        combat->AttackInput = false;
    }
    building* tower = nullptr;
};

TEST_F(ShippedPunch, OnePressLandsTheJabOnce) {
    ASSERT_NO_FATAL_FAILURE(Load());
    Play(0.5f);
    ASSERT_EQ(animator->GetCurrentStateName(), "Locomotion");
    Play(1.2f, true);
    // The box reports its hit in every physics step it overlaps the tower, so a fall from 100 to
    // 80 shows that one swing counts once.
    EXPECT_EQ(tower->Health, 80) << "Attack1 does 20, once per swing";
    Play(0.5f);
    EXPECT_FALSE(animator->GetBool("AttackMode"));
    EXPECT_EQ(box->_state, ColliderState::Closed);
}

TEST_F(ShippedPunch, APressLateInTheJabChainsTheHook) {
    ASSERT_NO_FATAL_FAILURE(Load());
    Play(0.5f);
    Play(0.5f, true);  // into the jab, past its NextAttackTime of 0.5
    Play(0.05f, true);
    // This leaves the hook time to land: 100 less 20 less 25 is 55.
    Play(1.5f);
    EXPECT_EQ(tower->Health, 55) << "the jab's 20 and the hook's 25";
}

}  // namespace
}  // namespace combat_test
