// The small animator state hooks: bools set by state, the exit-only clear, the push, the AI turn
// shaped by a curve, and CrossFadeAnimation from scene events.
#include "game/combat/animator_hooks.h"
#include "combat_fixture.h"
#include "game/character/as_methods.h"
#include "platform/reflect/registry.h"

namespace combat_test {
namespace {

// "Idle" and a one-second state "S" carrying `hooks`, left for "Idle" at its end.
std::string OneState(const std::string& hooks) {
    // The hooks text is spliced as it stands between the brackets, so it must be one or more
    // comma-separated JSON objects, or empty for a state without hooks. "Idle" is the default
    // state, so "S" runs only once a test starts it.
    return R"({"parameters": [{"name": "Flag", "type": "bool"}],
      "layers": [{"defaultState": "Idle", "states": [{"name": "Idle", "loop": true},
        {"name": "S", "hooks": [)" +
           hooks + R"(]}],
      "transitions": [{"from": "S", "to": "Idle", "hasExitTime": true, "exitTime": 1}]}]})";
}

// Stands in for the AI controller: the body it turns and the player it faces.
struct TurnProbe : Component, ITurnTowardPlayer {
    // Null until a test assigns it, which must happen before the state with the turning hook
    // plays.
    Transform* player = nullptr;
    Transform* TurningTransform() override { return &transform(); }
    Transform* PlayerTarget() override { return player; }
};

// Degrees from +z toward +x, with height ignored: a forward of (1, 0, 0) gives atan2(1, 0) = 90.
float HeadingDeg(const Transform& t) {
    const vec3 f = t.forward();
    return std::atan2(f.x, f.z) * math::kRad2Deg;
}

TEST_F(CombatTest, SetBoolHooksHoldTheirValuesThroughTheState) {
    struct Case {
        const char* values;
        bool during, after;
    };
    const Case cases[] = {
        // All false: whatever code sets meanwhile is overwritten at the next update.
        {R"("BoolEnterValue": false, "BoolUpdate": false, "BoolExitValue": false)", false, false},
        {R"("BoolEnterValue": true, "BoolUpdate": true, "BoolExitValue": false)", true, false},
        {R"("BoolEnterValue": false, "BoolUpdate": true, "BoolExitValue": true)", true, true},
    };
    for (const Case& c : cases) {
        MakeApe(OneState(R"({"type": "m_AnimatorSetBool", "BoolString": "Flag", )" +
                         std::string(c.values) + "}"));
        Frames(1);
        animator->Play("S");
        Frames(20);
        // Without this write, a hook that set the bool only on entry would pass too; the next
        // frame has to bring the value back.
        animator->SetBool("Flag", !c.during);  // code writes the opposite
        Frames(1);
        EXPECT_EQ(animator->GetBool("Flag"), c.during) << c.values;
        // 20 + 1 + 60 = 81 frames, about 1.35 s, so the one-second state has ended and the exit
        // value is in place.
        Frames(60);
        ASSERT_EQ(animator->GetCurrentStateName(), "Idle");
        EXPECT_EQ(animator->GetBool("Flag"), c.after) << c.values;
        // MakeApe overwrites the fixture's pointers, so the old character has to go while combat
        // still points at it.
        world.DestroyNow(combat->gameObject());
    }
}

TEST_F(CombatTest, ExitBoolOnlyEverClears) {
    MakeApe(OneState(R"({"type": "m_AnimatorExitBool", "BoolString": "Flag"})"));
    Frames(1);
    animator->Play("S");
    Frames(70);
    EXPECT_FALSE(animator->GetBool("Flag")) << "never set true by the hook";

    animator->Play("S");
    // The second visit takes 10 + 10 + 50 = 70 frames: the flag is set and checked within the
    // first 20, and the state ends after about 60.
    Frames(10);
    animator->SetBool("Flag", true);
    Frames(10);
    EXPECT_TRUE(animator->GetBool("Flag")) << "kept while in the state";
    Frames(50);
    EXPECT_FALSE(animator->GetBool("Flag")) << "cleared on exit";
}

TEST_F(CombatTest, ForceHookPushesTheBodyOnlyInsideItsRange) {
    MakeApe(OneState(R"({"type": "m_Animator_Force", "Range": {"min": 0.5, "max": 0.75},
        "m_ForceMode": "VelocityChange", "Direction": [0, 0, 1]})"));
    // Turned away from +z so that a push along the world's axis would show up in v.z instead of
    // v.x.
    combat->transform().SetRotation(math::AngleAxis(-90, math::kUp));  // forward is -x
    Frames(1);
    animator->Play("S");
    // 29 frames are 0.483 s, just short of the range's start at 0.5.
    Frames(29);
    EXPECT_NEAR(glm::length(rb->velocity()), 0, 1e-4f);
    Frames(31);
    const vec3 v = rb->velocity();
    // 0.25 s x 60 frames x 1 m/s = 15; the tolerance lets one frame more or less fall inside the
    // range.
    EXPECT_NEAR(v.x, -15, 1.01f) << "a quarter second of 1 m/s per frame";
    EXPECT_NEAR(v.z, 0, 1e-3f);
}

TEST_F(CombatTest, RotateToTargetTurnsOnlyWhereItsCurveIsAboveZero) {
    MakeApe(OneState(R"({"type": "AnimatorRotateToTarget", "RotationSpeed": 5,
        "Curve": [[0, 1], [0.49, 1], [0.5, 0], [1, 0]]})"));
    SceneObject& player = world.CreateObject("Player");
    // The height of 3 would pitch the body upward if the turn aimed straight at the player, which
    // the forward().y check would catch.
    player.transform().SetPosition({10, 3, 0});  // to the right and above: heading 90
    auto* ai = combat->gameObject().AddComponent<TurnProbe>();
    ai->player = &player.transform();
    Frames(1);
    animator->Play("S");
    Frames(15);
    const float quarter = HeadingDeg(ai->transform());
    EXPECT_GT(quarter, 30);
    EXPECT_LT(quarter, 89) << "a smoothed turn, not a snap";
    Frames(15);
    const float half = HeadingDeg(ai->transform());
    EXPECT_GT(half, quarter);
    EXPECT_NEAR(ai->transform().forward().y, 0, 1e-5f) << "heading only";
    // 15 + 15 + 25 = 55 frames, still inside "S", so the heading holds because of the curve and
    // not because the state has ended.
    Frames(25);
    EXPECT_NEAR(HeadingDeg(ai->transform()), half, 1e-3f) << "the curve is 0 from 0.5 on";
}

TEST_F(CombatTest, RotateToTargetLeavesCharactersWithoutAnAiAlone) {
    MakeApe(OneState(R"({"type": "AnimatorRotateToTarget"})"));
    // A heading other than 0 also exposes a hook that resets the rotation.
    const quat facing = math::AngleAxis(20, math::kUp);
    combat->transform().SetRotation(facing);
    Frames(1);
    animator->Play("S");
    Frames(30);
    EXPECT_LT(math::Angle(combat->transform().rotation(), facing), 1e-3f);
}

TEST_F(CombatTest, CrossFadeAnimationStartsAStateFromSceneEvents) {
    MakeApe(OneState(""));
    auto* fade = animator->gameObject().AddComponent<CrossFadeAnimation>();
    fade->delayTime = 0.25f;
    Frames(1);
    // The test never assigns anim; the component must have found the animator on its own object by
    // the end of the first frame.
    ASSERT_EQ(fade->anim.get(), animator);
    // Called by its registered name, so this fails as well if the operation is missing from the
    // registry.
    ASSERT_TRUE(CallOperation(*fade, "PlayString", std::string("S")));
    Frames(1);
    EXPECT_EQ(animator->GetNextStateName(), "S");
    // 1 + 15 = 16 frames, about 0.267 s, just past the fade.
    Frames(15);
    EXPECT_EQ(animator->GetCurrentStateName(), "S") << "after the 0.25 s fade";
}

}  // namespace
}  // namespace combat_test
