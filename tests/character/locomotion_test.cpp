// Locomotion against what players feel: the ground check's height target, move vectors of any
// length, turning on the spot, walls, the walk/run threshold, the jump arc and a paused game.
#include <gtest/gtest.h>

#include <cmath>

#include "character_fixture.h"
#include "platform/ik/grounder_ik.h"
#include "platform/reflect/registry.h"

namespace {

using LocomotionTest = CharacterTest;

// N rays of which k land on ground at different heights: the target is
// (own height x (1 + N - k) + sum of hit heights) / (N + 1). A trigger under a ray is no ground.
TEST_F(LocomotionTest, GroundCheckPullsTowardTheAverageOfHitsAndOwnHeight) {
    struct Case {
        int rays;
        std::vector<float> hitTops;  // ground top under the first rays, one per hit
        bool triggerUnderNextRay;
    };
    const Case cases[] = {
        {4, {}, false},       {4, {}, true},
        {4, {0}, false},      {4, {0, -0.02f, -0.04f, 0.01f}, false},
        {1, {-0.03f}, false}, {3, {0, -0.02f}, true},
    };
    const float own = 0.05f;
    world.clock().deltaTime = 1.0f / 60;
    for (size_t c = 0; c < std::size(cases); ++c) {
        const Case& k = cases[c];
        SCOPED_TRACE("case " + std::to_string(c));
        const float z = 10.0f * c;  // each case on its own strip of ground
        float hitSum = 0;
        for (size_t i = 0; i < k.hitTops.size(); ++i) {
            Box("G", {3.0f * i, k.hitTops[i] - 0.5f, z}, {1, 1, 1});
            hitSum += k.hitTops[i];
        }
        if (k.triggerUnderNextRay) {
            BoxCollider& water = Box("Water", {3.0f * k.hitTops.size(), -0.5f, z}, {1, 1, 1});
            water.isTrigger = true;
            Rebuild(water);
        }
        std::vector<vec3> offsets;
        for (int i = 0; i < k.rays; ++i) offsets.push_back({3.0f * i, 0, 0});
        SceneObject& ape = world.CreateObject("Ape");
        ape.transform().SetPosition({0, own, z});
        DataAsset<Grounder> g = MakeGrounder(offsets, 1e4f);  // snaps all the way in one call

        const bool grounded =
            g->Grounded(&ape.transform(), 0.2f, 0.1f, LayerMask(1 << kGroundLayer), nullptr);
        const int n = k.rays, hits = static_cast<int>(k.hitTops.size());
        EXPECT_EQ(grounded, hits > 0);
        const float expected = hits ? (own * (1 + n - hits) + hitSum) / (n + 1) : own;
        EXPECT_NEAR(ape.transform().position().y, expected, 1e-5f);
    }
}

// On a slope with HandleRotation the character tilts onto the ground's normal, a part of the way
// each call; without it the tilt stays.
TEST_F(LocomotionTest, GroundCheckTiltsOntoTheSlopeWhenAsked) {
    BoxCollider& slope = Box("Slope", {0, -0.5f, 0}, {20, 1, 20});
    slope.transform().SetEulerAngles({20, 0, 0});
    Rebuild(slope);
    const vec3 normal = slope.transform().up();
    world.clock().deltaTime = 1.0f / 60;
    for (bool handle : {false, true}) {
        SCOPED_TRACE(handle);
        SceneObject& ape = world.CreateObject("Ape");
        auto g = std::make_shared<Grounder>();
        g->GroundCheckOffset = {{0, 0, 0}};
        g->HandleRotation = handle;
        float angle = 0;
        for (int i = 0; i < 120; ++i) {
            ASSERT_TRUE(
                g->Grounded(&ape.transform(), 0.5f, 0.5f, LayerMask(1 << kGroundLayer), nullptr));
            const float now =
                std::acos(std::clamp(glm::dot(ape.transform().up(), normal), -1.0f, 1.0f)) *
                math::kRad2Deg;
            // The first call slerps by dt x RotationSpeed of the way.
            if (i == 0 && handle) {
                EXPECT_NEAR(now, 20 * (1 - 3.0f / 60), 0.2f);
            }
            angle = now;
        }
        EXPECT_NEAR(angle, handle ? 0.0f : 20.0f, handle ? 0.5f : 1e-3f);
    }
}

// The length of the move decides the forward amount up to 1; nothing at all keeps the heading.
TEST_F(LocomotionTest, MoveLengthScalesForwardAmountUpToOne) {
    Ground();
    Character();
    cc->m_AnimSpeedMultiplier = 1.5f;
    Step(2);
    const struct {
        float length;
        float forward;
    } cases[] = {{0, 0}, {0.5f, 0.5f}, {1, 1}, {2, 1}};
    for (auto c : cases) {
        SCOPED_TRACE(c.length);
        driver->move = vec3(0, 0, c.length);
        Step();
        EXPECT_NEAR(cc->m_ForwardAmount, c.forward, 1e-5f);
        EXPECT_NEAR(cc->m_TurnAmount, 0, 1e-5f);
        EXPECT_NEAR(cc->m_AngleDiff, 0, 1e-3f);
        EXPECT_NEAR(Yaw(), 0, 1e-3f);
        EXPECT_FLOAT_EQ(animator->speed, c.length > 0 ? 1.5f : 1.0f);
    }
    // Standing still, the locomotion floats decay toward 0.
    driver->move = vec3(0);
    Step(60);
    EXPECT_LT(animator->GetFloat("Walk"), 0.01f);
}

// The animator's flags, read each Move and used from the next: "Interacting" drops the input,
// "FreezeRotation" holds the heading, and only "AttackMode" keeps "FreezeRotation" set.
TEST_F(LocomotionTest, AnimatorFlagsHoldInputAndTurning) {
    const struct {
        bool interacting, attackMode, freezeRotation;
        bool turns;
        bool freezeStays;
    } cases[] = {
        {false, false, false, true, false},
        {true, false, false, false, false},
        {false, false, true, false, false},  // reset at once, but this frame's turn is held
        {false, true, true, false, true},
    };
    Ground();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        if (cc) cc->gameObject().SetActive(false);
        Character({8.0f * i - 12, 0, 0});
        Step(2);
        animator->SetBool("Interacting", c.interacting);
        animator->SetBool("AttackMode", c.attackMode);
        animator->SetBool("FreezeRotation", c.freezeRotation);
        Step();  // the flags are read here
        driver->move = vec3(1, 0, 0);
        Step();
        EXPECT_EQ(Yaw() > 1, c.turns);
        EXPECT_EQ(animator->GetBool("FreezeRotation"), c.freezeStays);
    }
}

// Straight behind: no forward amount, the widest turn, and the stationary turn rate.
TEST_F(LocomotionTest, InputStraightBehindTurnsOnTheSpotAtTheStationaryRate) {
    Ground();
    Character();
    Step(2);
    driver->move = vec3(0.0001f, 0, -1);  // a hair right of behind: the turn's sign is fixed
    Step();
    EXPECT_LE(cc->m_ForwardAmount, 0);
    EXPECT_EQ(cc->m_RunAmount, 0);
    EXPECT_NEAR(cc->m_TurnAmount, math::kPi, 1e-3f);
    // pi radians x 180 deg/s x one frame.
    EXPECT_NEAR(Yaw(), math::kPi * 180 / 60, 0.05f);
    // "Run" sets off toward 3 with its damping time (0.5 s).
    EXPECT_NEAR(animator->GetFloat("Run"), 3 * (1 - std::exp(-3.0f / 60 / 0.5f)),
                1e-4f);  // 3 frames
}

// A wall within the forward ray: no forward amount and "CanMove" false, but the turn goes on.
TEST_F(LocomotionTest, WallAheadStopsForwardButNotTurning) {
    Ground();
    Box("Wall", {0, 1, 1.5f}, {4, 2, 0.4f}, kBuildingLayer);
    Character();
    cc->ForwardMask = LayerMask(1 << kBuildingLayer);
    cc->ForwarCastHeight = 1;
    cc->ForwarCastDistance = 2;
    Step(2);
    driver->move = glm::normalize(vec3(1, 0, 1));
    Step();
    EXPECT_FALSE(cc->CanMoveForward);
    EXPECT_FALSE(animator->GetBool("CanMove"));
    EXPECT_EQ(cc->m_ForwardAmount, 0);
    EXPECT_GT(Yaw(), 1);
    EXPECT_NEAR(body->velocity().z, 0, 1e-4f);

    // Turned away from the wall, the ray is clear again.
    driver->move = vec3(1, 0, 0);
    Step(60);
    EXPECT_TRUE(cc->CanMoveForward);
    EXPECT_GT(cc->m_ForwardAmount, 0.9f);
}

// Without root motion: walking speed below a forward amount of 0.75, the run maximum from 0.75
// on; "Run" heads for 3 up to 0.75 and for the run amount above it.
TEST_F(LocomotionTest, RunThresholdSplitsWalkAndRunSpeedsAndTheRunParameter) {
    const struct {
        float forward;
        float speed;  // metres per second along the heading
        float run;    // where "Run" settles
    } cases[] = {{0.5f, 2 * 0.5f, 3}, {0.75f, 5 * 0.75f, 3}, {0.76f, 5 * 0.76f, 76}, {1, 5, 100}};
    Ground();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.forward);
        if (cc) cc->gameObject().SetActive(false);  // the last case's character steps aside
        Character({8.0f * i - 12, 0, -10});
        cc->UseRootMotion = false;
        Step(2);
        driver->move = vec3(0, 0, c.forward);
        const float z0 = cc->transform().position().z;
        StepSeconds(3);
        EXPECT_NEAR(body->velocity().z, c.speed, 1e-3f);
        EXPECT_NEAR(animator->GetFloat("Run"), c.run, 0.05f * c.run);
        // Friction takes a little of each physics step; the body still covers most of the way.
        const float travelled = cc->transform().position().z - z0;
        EXPECT_NEAR(travelled, c.speed * 3, 0.15f * c.speed * 3);
        EXPECT_NEAR(cc->transform().position().y, 0, 0.02f);  // held on the ground
    }
}

// Grounded velocity from the clip's root motion (1.6 m per second of "Walk") scaled by the
// multiplier, with root motion on or in attack mode; the animator leaves the moving to the body,
// so the character covers the distance once, not twice.
TEST_F(LocomotionTest, RootMotionBecomesTheBodysVelocityAndMovesItOnce) {
    const struct {
        bool useRootMotion;
        bool attackMode;
        float speed;
    } cases[] = {{true, false, 3.2f}, {false, true, 3.2f}, {false, false, 2 * 0.5f}};
    Ground();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        if (cc) cc->gameObject().SetActive(false);
        Character({8.0f * i - 12, 0, -10});
        std::string error;
        animator->SetController(AnimationAssets::ParseController(R"({
          "parameters": [{ "name": "AttackMode", "type": "bool" }],
          "layers": [{ "name": "Base", "defaultState": "Walk",
            "states": [{ "name": "Walk", "clip": "animation/walk.clip.json", "loop": true }] }] })",
                                                                 "walk", error));
        ASSERT_TRUE(error.empty()) << error;
        cc->UseRootMotion = c.useRootMotion;
        cc->m_MoveSpeedMultiplier = 2;
        animator->SetBool("AttackMode", c.attackMode);
        driver->move = vec3(0, 0, 0.5f);
        Step(10);
        const float z0 = cc->transform().position().z;
        StepSeconds(2);
        EXPECT_NEAR(body->velocity().z, c.speed, 0.02f);
        EXPECT_NEAR(cc->transform().position().z - z0, c.speed * 2, 0.1f * c.speed * 2);
    }
}

// A jump: "JumpUp" is asked for, the clip's event launches the body, the very next ground check
// fails even on flat ground, and the fall ends on the ground in "Land".
TEST_F(LocomotionTest, JumpLaunchesThroughTheEventAndLandsInLand) {
    Ground();
    Character();
    SceneObject& model = world.CreateObject("Model", nullptr, &cc->transform());
    GrounderIK* feet = model.AddComponent<GrounderIK>();
    Step(5);
    EXPECT_FLOAT_EQ(feet->weight, 1);
    ASSERT_TRUE(cc->m_IsGrounded);
    driver->jump = true;
    Step();
    EXPECT_EQ(animator->GetNextStateName(), "JumpUp");

    animator->SetBool("Jumping", true);         // the jump states hold it while they play
    ASSERT_TRUE(CallOperation(*cc, "JumpCH"));  // what the "JumpUp" clip's event calls
    EXPECT_FALSE(cc->m_IsGrounded);
    Step();
    EXPECT_FALSE(cc->m_IsGrounded);
    EXPECT_GT(body->velocity().y, 5);
    EXPECT_NEAR(feet->weight, 1 - 5.0f / 60, 1e-5f);  // the feet let go at 5 per second
    EXPECT_FALSE(body->constraints & RigidbodyConstraints::FreezePositionY);

    float top = 0;
    for (int i = 0; i < 240 && !cc->m_IsGrounded; ++i) {
        Step();
        top = std::max(top, cc->transform().position().y);
    }
    ASSERT_TRUE(cc->m_IsGrounded);
    // v^2 / 2g with twice world gravity: 12^2 / (2 x 19.62) = 3.67 m.
    EXPECT_NEAR(top, 3.67f, 0.15f);
    EXPECT_EQ(animator->GetNextStateName(), "Land");
    EXPECT_NEAR(feet->weight, 0.1f + 5.0f / 60, 1e-4f);  // planted again from the landing on
    EXPECT_TRUE(body->constraints & RigidbodyConstraints::FreezePositionY);
}

// The extra gravity while airborne gives the same arc on a slow phone as on a fast one.
TEST_F(LocomotionTest, JumpHeightIsTheSameAtAnyFrameRate) {
    Ground();
    for (float fps : {60.0f, 30.0f, 45.0f}) {
        SCOPED_TRACE(fps);
        if (cc) cc->gameObject().SetActive(false);
        Character({8.0f * fps / 15 - 12, 0, 0});
        Step(5, 1 / fps);
        cc->JumpCH();
        float top = 0;
        Step(1, 1 / fps);
        for (int i = 0; i < 600 && !cc->m_IsGrounded; ++i) {
            Step(1, 1 / fps);
            top = std::max(top, cc->transform().position().y);
        }
        EXPECT_NEAR(top, 3.67f, 0.15f);  // 12^2 / (2 x 2 x 9.81)
    }
}

// A paused game (scaled step 0) takes the airborne formula: forward x air speed x forward amount.
TEST_F(LocomotionTest, ZeroTimeStepUsesTheAirborneVelocity) {
    Ground();
    Character();
    cc->UseRootMotion = false;
    cc->m_AirMovementSpeed = 1;
    Step(2);
    Time::SetTimeScale(0);
    driver->move = vec3(0, 0, 1);
    Step();
    EXPECT_TRUE(cc->m_IsGrounded);
    EXPECT_NEAR(body->velocity().z, 1, 1e-4f);
    Time::SetTimeScale(1);
    Step();
    EXPECT_NEAR(body->velocity().z, 5, 1e-4f);
}

TEST_F(LocomotionTest, WithoutGrounderItLogsOnceAndNeverMoves) {
    Ground();
    Character();
    cc->m_Grounder.reset();
    cc->UseRootMotion = false;
    driver->move = vec3(0, 0, 1);
    Step(30);
    EXPECT_EQ(log.Count("There is No Grounder Assign To this Object"), 1u);
    EXPECT_EQ(cc->m_ForwardAmount, 0);
    EXPECT_NEAR(cc->transform().position().z, 0, 1e-3f);
    EXPECT_NEAR(Yaw(), 0, 1e-3f);
}

}  // namespace
