// The animator's state machine: transitions, cross-fades, time, events, root motion, bones, hooks.
#include <algorithm>
#include <cmath>
#include <functional>

#include "animation_fixture.h"
#include "platform/animation/animator_system.h"

namespace {

// Drives animators built from inline controller JSON through frames of 1/60 s and checks the
// states, poses, movement, events and hook calls that result. A test usually writes its clips,
// makes the animator, adds probes or bone objects to it and then calls Step, so times are frame
// counts over 60: 15 frames are 0.25 s. Summed float steps need not land on exact times, which is
// why comparisons carry tolerances or a few extra frames. Animators made earlier in a test stay in
// the same world while later ones run.
constexpr float kDt = 1.0f / 60.0f;

// States A (1 s, looping) and B, joined A -> B by `transition` (its "from"/"to" filled in).
std::string TwoStates(const std::string& params, const std::string& transition,
                      const std::string& aExtra = "") {
    // The pieces are pasted in as raw JSON. Params may be empty or a comma-separated list, aExtra
    // has to bring its own leading comma, and transition must not be empty because a comma already
    // stands before it.
    return R"({"parameters": [)" + params + R"(], "layers": [{"states": [
        {"name": "A", "loop": true)" +
           aExtra + R"(}, {"name": "B"}],
        "transitions": [{"from": "A", "to": "B", )" +
           transition + "}]}]}";
}

float AngleDeg(quat a, quat b) {
    return math::Angle(a, b);
}

}  // namespace

TEST_F(AnimationTest, TransitionsFireOnEachConditionKindAndExitTime) {
    struct Case {
        const char* name;
        const char* param;
        const char* transition;
        std::function<void(Animator&)> set;  // applied before one second of frames
        bool fires;
    };
    // The kinds are paired so that one row fires and a near miss does not, such as 0.6 and exactly
    // 0.5 against Greater 0.5. Defaults are picked so that the condition is false until the setter
    // runs: Less 0.5 starts from 1, and NotEqual 2 starts from 2.
    const Case cases[] = {
        {"bool If set", R"({"name": "p", "type": "bool"})",
         R"("conditions": [{"parameter": "p", "mode": "If"}])",
         [](Animator& a) { a.SetBool("p", true); }, true},
        {"bool If unset", R"({"name": "p", "type": "bool"})",
         R"("conditions": [{"parameter": "p", "mode": "If"}])", [](Animator&) {}, false},
        {"bool IfNot from a true default", R"({"name": "p", "type": "bool", "default": true})",
         R"("conditions": [{"parameter": "p", "mode": "IfNot"}])", [](Animator&) {}, false},
        {"bool IfNot cleared", R"({"name": "p", "type": "bool", "default": true})",
         R"("conditions": [{"parameter": "p", "mode": "IfNot"}])",
         [](Animator& a) { a.SetBool("p", false); }, true},
        {"float Greater above", R"({"name": "p", "type": "float"})",
         R"("conditions": [{"parameter": "p", "mode": "Greater", "threshold": 0.5}])",
         [](Animator& a) { a.SetFloat("p", 0.6f); }, true},
        {"float Greater at threshold", R"({"name": "p", "type": "float"})",
         R"("conditions": [{"parameter": "p", "mode": "Greater", "threshold": 0.5}])",
         [](Animator& a) { a.SetFloat("p", 0.5f); }, false},
        {"float Less below", R"({"name": "p", "type": "float", "default": 1})",
         R"("conditions": [{"parameter": "p", "mode": "Less", "threshold": 0.5}])",
         [](Animator& a) { a.SetFloat("p", 0.4f); }, true},
        {"float Less from its default", R"({"name": "p", "type": "float", "default": 1})",
         R"("conditions": [{"parameter": "p", "mode": "Less", "threshold": 0.5}])",
         [](Animator&) {}, false},
        {"int Equals", R"({"name": "p", "type": "int"})",
         R"("conditions": [{"parameter": "p", "mode": "Equals", "threshold": 2}])",
         [](Animator& a) { a.SetInteger("p", 2); }, true},
        {"int Equals other", R"({"name": "p", "type": "int"})",
         R"("conditions": [{"parameter": "p", "mode": "Equals", "threshold": 2}])",
         [](Animator& a) { a.SetInteger("p", 3); }, false},
        {"int NotEqual", R"({"name": "p", "type": "int", "default": 2})",
         R"("conditions": [{"parameter": "p", "mode": "NotEqual", "threshold": 2}])",
         [](Animator& a) { a.SetInteger("p", 3); }, true},
        {"int NotEqual same", R"({"name": "p", "type": "int", "default": 2})",
         R"("conditions": [{"parameter": "p", "mode": "NotEqual", "threshold": 2}])",
         [](Animator&) {}, false},
        {"trigger", R"({"name": "p", "type": "trigger"})",
         R"("conditions": [{"parameter": "p", "mode": "If"}])",
         [](Animator& a) { a.SetTrigger("p"); }, true},
        {"all conditions must hold",
         R"({"name": "p", "type": "bool"}, {"name": "q", "type": "float"})",
         R"("conditions": [{"parameter": "p", "mode": "If"},
                           {"parameter": "q", "mode": "Greater", "threshold": 1}])",
         [](Animator& a) { a.SetBool("p", true); }, false},
        {"exit time alone", "", R"("hasExitTime": true, "exitTime": 0.5)", [](Animator&) {}, true},
        {"exit time waits for its condition", R"({"name": "p", "type": "bool"})",
         R"("hasExitTime": true, "exitTime": 0.5,
            "conditions": [{"parameter": "p", "mode": "If"}])",
         [](Animator&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object and animator for each row, so parameters set for one row cannot leak into
        // the next.
        Animator& a = Make(TwoStates(c.param, c.transition));
        c.set(a);
        // A full second takes A past an exit time of 0.5, so a row that stays in A was held back
        // by its conditions and not by a lack of time.
        Step(60, kDt);
        EXPECT_EQ(a.GetCurrentStateName(), c.fires ? "B" : "A");
    }
}

TEST_F(AnimationTest, ExitTimeIsReachedAtItsNormalizedTime) {
    Animator& a = Make(TwoStates("", R"("hasExitTime": true, "exitTime": 0.5)"));
    Step(27, kDt);  // 0.45 s of a 1 s state
    EXPECT_TRUE(a.IsName("A"));
    // 31 frames in all, about 0.517 s, which is just past the exit point.
    Step(4, kDt);
    EXPECT_TRUE(a.IsName("B"));
    // The bound is three frames of a 1 s state. Had B inherited A's time, it would read about
    // 0.52.
    EXPECT_LT(a.normalizedTime(), 0.05f);  // B started where A reached 0.5
}

// A to B and B to C wait on the same trigger, so a trigger that outlived the first transition
// would carry the animator straight on to C.
TEST_F(AnimationTest, AFiringTransitionConsumesItsTrigger) {
    Animator& a = Make(R"({"parameters": [{"name": "Go", "type": "trigger"}],
        "layers": [{"states": [{"name": "A"}, {"name": "B"}, {"name": "C"}], "transitions": [
          {"from": "A", "to": "B", "conditions": [{"parameter": "Go", "mode": "If"}]},
          {"from": "B", "to": "C", "conditions": [{"parameter": "Go", "mode": "If"}]}]}]})");
    a.SetTrigger("Go");
    // More frames than the first transition needs, to give a leftover trigger the chance to fire
    // the second one.
    Step(5, kDt);
    EXPECT_TRUE(a.IsName("B"));  // one trigger, one transition
    EXPECT_FALSE(a.GetTrigger("Go"));
    a.SetTrigger("Go");
    Step(1, kDt);
    EXPECT_TRUE(a.IsName("C"));
}

TEST_F(AnimationTest, CrossFadeWeightsRiseOverItsFixedDurationAndBlendBones) {
    // A single key holds its rotation for the whole clip, so A is a constant 0 degrees and B a
    // constant 90. The blended angle then depends on the fade weight alone.
    Write(
        "animation/a.clip.json",
        R"({"length": 2, "loop": true, "bones": {"Spine": [{"time": 0, "rotation": [0, 0, 0]}]}})");
    Write("animation/b.clip.json",
          R"({"length": 1, "bones": {"Spine": [{"time": 0, "rotation": [0, 90, 0]}]}})");
    Animator& a = Make(R"({"layers": [{"states": [
        {"name": "A", "clip": "animation/a.clip.json"},
        {"name": "B", "clip": "animation/b.clip.json"}]}]})");
    // Bones are matched to clip tracks by object name, so this object has to be called Spine and
    // sit below the animator.
    SceneObject& spine = world.CreateObject("Spine", nullptr, &a.transform());
    Step(1, kDt);

    a.CrossFadeInFixedTime("B", 0.5f);
    // The fade is under way as soon as it is asked for, before a frame has run.
    EXPECT_TRUE(a.IsInTransition());
    Step(15, kDt);               // 0.25 s
    EXPECT_TRUE(a.IsName("A"));  // the source stays current until the fade ends
    EXPECT_EQ(a.GetNextStateName(), "B");
    // 0.25 s of a 0.5 s fade gives weight 0.5, and half of the way from 0 to 90 degrees is the 45
    // checked next.
    EXPECT_NEAR(a.transitionWeight(), 0.5f, 0.01f);
    EXPECT_NEAR(AngleDeg(spine.transform().localRotation(), math::kIdentity), 45, 1);
    // 31 frames since the request, about 0.517 s, so the 0.5 s fade is over and B has become
    // current.
    Step(16, kDt);
    EXPECT_TRUE(a.IsName("B"));
    EXPECT_FALSE(a.IsInTransition());
    EXPECT_NEAR(AngleDeg(spine.transform().localRotation(), math::Euler({0, 90, 0})), 0, 0.1f);

    // CrossFade measures its duration in the current state's length: 0.5 of B's 1 s.
    a.CrossFade("A", 0.5f);
    Step(15, kDt);
    // 0.25 s of 0.5 s. Measured against A's 2 s length the fade would last 1 s and the weight
    // would be only 0.25.
    EXPECT_NEAR(a.transitionWeight(), 0.5f, 0.01f);
}

TEST_F(AnimationTest, PlaySwitchesAtOnceAndUnknownStatesAreIgnored) {
    // An exit time of five passes keeps the transition out of the way, so a change of state can
    // come from Play alone.
    Animator& a = Make(TwoStates("", R"("hasExitTime": true, "exitTime": 5)"));
    a.Play("B");
    // No frame is stepped between Play and this check: the switch happens inside the call.
    EXPECT_TRUE(a.IsName("B"));
    a.Play("Nowhere");
    EXPECT_TRUE(a.IsName("B"));
    // The unknown name is reported in the log and the current state is kept.
    EXPECT_TRUE(log.Contains("Nowhere"));
}

// A name asked for without a layer plays on the first layer that has it: a hit reaction kept on
// a layer above the base leaves the base layer's state running.
TEST_F(AnimationTest, AStateAskedForByNameAlonePlaysOnTheFirstLayerThatHasIt) {
    // Hit exists on the second layer alone and Both on the two of them, which separates searching
    // the layers from defaulting to the base one.
    Animator& a = Make(R"({"layers": [
        {"name": "Base", "states": [{"name": "Blow"}, {"name": "Both"}]},
        {"name": "Flinch", "states": [{"name": "Empty"}, {"name": "Hit"}, {"name": "Both"}]}]})");
    // Advances this animator directly instead of stepping the world.
    a.Advance(kDt);
    a.CrossFadeInFixedTime("Hit", 0.1f);
    EXPECT_EQ(a.GetNextStateName(1), "Hit");
    EXPECT_TRUE(a.IsName("Blow")) << "the base layer goes on with its state";
    // The base layer lacks Hit, but passing over it during the search must not be reported as a
    // failure.
    EXPECT_FALSE(log.Contains("no state"));
    a.CrossFade("Both", 0.1f);  // on both layers: the base one
    EXPECT_EQ(a.GetNextStateName(0), "Both");
    // Empty is absent from the base layer, so this works only if the explicit index 1 is honoured.
    a.Play("Empty", 1);  // a layer given is the layer used
    EXPECT_TRUE(a.IsName("Empty", 1));
    a.CrossFadeInFixedTime("Nowhere", 0.1f);
    EXPECT_TRUE(log.Contains("Nowhere"));
}

TEST_F(AnimationTest, NormalizedTimeFollowsStateAndAnimatorSpeedAndFreezesAtTimeScaleZero) {
    Write("animation/two.clip.json", R"({"length": 2, "loop": true})");
    Animator& a = Make(R"({"layers": [{"states": [
        {"name": "A", "clip": "animation/two.clip.json", "speed": 2}]}]})");
    a.speed = 0.5f;
    Step(60, kDt);
    EXPECT_NEAR(a.normalizedTime(), 0.5f, 0.01f);  // 1 s x 2 x 0.5 over 2 s
    // The world's clock scales the frame time, so the same number of steps now advances the state
    // by nothing.
    world.clock().timeScale = 0;
    Step(60, kDt);
    EXPECT_NEAR(a.normalizedTime(), 0.5f, 0.01f);
    world.clock().timeScale = 1;
    // Two more seconds at the combined speed of 1 make one full pass of the 2 s clip. The result
    // is 0.5 + 1 = 1.5, where a wrapped time would read 0.5 again.
    Step(120, kDt);
    EXPECT_NEAR(a.normalizedTime(), 1.5f, 0.01f);  // passes are counted
}

// An event's function is looked up among the operations registered for the object's components,
// and its argument is passed on: 7 reaches Hit as a number and "boom" reaches Say as text. Unheard
// matches no operation here and must not disturb the events that do.
TEST_F(AnimationTest, EventsFireOncePerPassByName) {
    Write("animation/loop.clip.json", R"({"length": 1, "loop": true, "events": [
        {"time": 0.5, "function": "Hit", "arg": 7}, {"time": 0, "function": "Unheard"}]})");
    Write("animation/once.clip.json", R"({"length": 1, "events": [
        {"time": 0.5, "function": "Say", "arg": "boom"}, {"time": 0.9, "function": "JumpCH"}]})");
    struct Case {
        const char* clip;
        std::vector<std::string> after2_6s;
    };
    // In 2.6 s the looping clip passes its 0.5 mark at 0.5, 1.5 and 2.5 s, hence three hits. The
    // other clip plays through once and then holds, so its events are not repeated.
    const Case cases[] = {
        {"animation/loop.clip.json", {"Hit7", "Hit7", "Hit7"}},
        {"animation/once.clip.json", {"boom", "JumpCH"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        Animator& a = Make(R"({"layers": [{"states": [{"name": "A", "clip": ")" +
                           std::string(c.clip) + R"("}]}]})");
        auto* probe = a.gameObject().AddComponent<EventProbe>();
        // 0.45 s, short of the first event that the probe can hear.
        Step(27, kDt);
        EXPECT_TRUE(probe->heard.empty());
        // 27 + 129 = 156 frames, which is 2.6 s.
        Step(129, kDt);  // 2.6 s
        EXPECT_EQ(probe->heard, c.after2_6s);
        AnimationAssets::Clear();
    }
}

// The clip walks 2 units along its own z per 1 s pass. The animator turns this into a per-frame
// movement in the object's heading and gives it to a move handler if there is one; without one it
// moves the transform, unless applyRootMotion is off.
TEST_F(AnimationTest, RootMotionGoesToTheMoveHandlerInTheObjectsHeading) {
    Write("animation/walk.clip.json", R"({"length": 1, "loop": true, "rootMotion": [
        {"time": 0, "position": [0, 0, 0]}, {"time": 1, "position": [0, 0, 2]}]})");
    const std::string controller =
        R"({"layers": [{"states": [{"name": "Walk", "clip": "animation/walk.clip.json"}]}]})";

    Animator& handled = Make(controller);
    handled.transform().SetEulerAngles({0, 90, 0});  // facing +x
    auto* probe = handled.gameObject().AddComponent<MoveProbe>();
    Step(90, kDt);  // 1.5 passes, across the loop
    // 1.5 s at 2 units per second is 3, and the 90 degree yaw turns z into x. At the loop the
    // position key jumps from 2 back to 0, so the movement has to be joined across the seam or the
    // total would fall short.
    EXPECT_NEAR(probe->total.x, 3, 0.02f);
    EXPECT_NEAR(probe->total.z, 0, 0.02f);
    // One call per frame, also in the frame where the clip wraps.
    EXPECT_EQ(probe->calls, 90);
    EXPECT_NEAR(glm::length(handled.transform().position()), 0, 1e-4f);  // the handler moves it

    Animator& applied = Make(controller);
    Animator& held = Make(controller);
    held.applyRootMotion = false;
    Step(30, kDt);
    // Half a second at 2 units per second, applied along z because this object is not turned.
    EXPECT_NEAR(applied.transform().position().z, 1, 0.02f);
    EXPECT_NEAR(glm::length(held.transform().position()), 0, 1e-4f);
    // With root motion off the transform stays put, yet the frame's movement is still reported:
    // 2/60, about 0.033 units.
    EXPECT_NEAR(held.deltaPosition().z, 2 * kDt, 1e-4f);
}

TEST_F(AnimationTest, BonesArePosedFromTheClipsKeys) {
    Write("animation/wave.clip.json", R"({"length": 1, "bones": {
        "Arm": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 1, "rotation": [0, 90, 0]}]}})");
    Animator& a =
        Make(R"({"layers": [{"states": [{"name": "A", "clip": "animation/wave.clip.json"}]}]})");
    SceneObject& body = world.CreateObject("Body", nullptr, &a.transform());
    // The arm hangs two levels below the animator, so finding it takes a search through all
    // descendants and not just the direct children.
    SceneObject& arm = world.CreateObject("Arm", nullptr, &body.transform());
    EXPECT_EQ(a.GetBoneTransform("Arm"), &arm.transform());
    EXPECT_EQ(a.GetBoneTransform("Tail"), nullptr);
    Step(30, kDt);
    // Half a second is halfway between the keys at 0 and 90 degrees.
    EXPECT_NEAR(AngleDeg(arm.transform().localRotation(), math::Euler({0, 45, 0})), 0, 0.5f);
    // 90 frames in all, 1.5 s, which is half a second beyond the clip's end.
    Step(60, kDt);  // a clip that does not loop holds its last key
    EXPECT_NEAR(AngleDeg(arm.transform().localRotation(), math::Euler({0, 90, 0})), 0, 0.1f);
}

// During a cross-fade two states are alive at once. The target is entered when the fade starts and
// the source is exited when it ends, so the enter of B comes before the exit of A.
TEST_F(AnimationTest, HooksHearEnterUpdateAndExitInOrder) {
    Animator& a = Make(R"({"parameters": [{"name": "Go", "type": "trigger"}],
        "layers": [{"states": [
          {"name": "A", "hooks": [{"type": "RecordingHook", "tag": "a"}]},
          {"name": "B", "hooks": [{"type": "RecordingHook", "tag": "b"}]}],
        "transitions": [{"from": "A", "to": "B", "duration": 0.1,
                         "conditions": [{"parameter": "Go", "mode": "If"}]}]}]})");
    Step(3, kDt);
    a.SetTrigger("Go");
    // The 0.1 s fade takes about six frames, and the rest let B run alone for a while.
    Step(20, kDt);
    const auto& l = RecordingHook::log();
    std::vector<std::string> changes;
    // Updates are left out here so that the list shows just the enter and exit order.
    for (auto& line : l)
        if (line.rfind("update", 0) != 0) changes.push_back(line);
    EXPECT_EQ(changes, (std::vector<std::string>{"enter:A:a", "enter:B:b", "exit:A:a"}));
    // Gives the index of the first or last occurrence of a line. For the last one, base() of a
    // reverse iterator points one past the found element, hence the minus one.
    auto at = [&](const std::string& line, bool last) {
        auto it = last ? std::find(l.rbegin(), l.rend(), line).base() - 1
                       : std::find(l.begin(), l.end(), line);
        return it - l.begin();
    };
    // A updates until it is left; B updates through the fade (both do) and after it.
    EXPECT_EQ(at("update:A:a", false), 1);
    EXPECT_LT(at("enter:B:b", false), at("update:B:b", false));
    // B's first update comes before A's last one, which shows that both are updated while the fade
    // runs.
    EXPECT_LT(at("update:B:b", false), at("update:A:a", true));
    EXPECT_LT(at("update:A:a", true), at("exit:A:a", false));
    EXPECT_EQ(l.back(), "update:B:b");
}

TEST_F(AnimationTest, TheSystemIsAddedOnceAndSkipsDisabledAnimators) {
    Animator& a = Make(TwoStates("", R"("hasExitTime": true, "exitTime": 5)"));
    Make(TwoStates("", R"("hasExitTime": true, "exitTime": 5)"));
    // With two animators in the world, the current system is the very one that the world holds.
    EXPECT_EQ(&AnimatorSystem::Current(), world.GetSystem<AnimatorSystem>());
    // Disabled before the first frame, so its time must still be exactly 0 after half a second.
    a.SetEnabled(false);
    Step(30, kDt);
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0);
}

// A looping state reaches its exit time anew in each pass, so a condition that turns true too late
// must wait for the next one. A state that holds at its end stays past its exit time, so there the
// condition alone decides from then on.
TEST_F(AnimationTest, ExitTimesComeOncePerPassInLoopsAndHoldAfterTheEndOtherwise) {
    const std::string flag = R"({"name": "Go", "type": "bool"})";
    const std::string when = R"("hasExitTime": true, "exitTime": )";
    const std::string onGo = R"(, "conditions": [{"parameter": "Go", "mode": "If"}])";
    // Looping: Go is set after 0.5 has passed, so the exit waits for the next pass's 0.5.
    Animator& looped = Make(TwoStates(flag, when + "0.5" + onGo));
    // Not looping (A lasts one pass and holds): Go set well after the end still leaves at once.
    Animator& held = Make(R"({"parameters": [)" + flag + R"(], "layers": [{"states": [
        {"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B", )" +
                          when + "0.9" + onGo + "}]}]}");
    // Both animators are now past 0.5 of the first pass. The looping one has therefore missed its
    // exit point before Go is set.
    Step(42, kDt);  // 0.7 s
    looped.SetBool("Go", true);
    Step(48, kDt);  // 1.5 s: the held state ended a while ago
    EXPECT_TRUE(looped.IsName("A"));
    held.SetBool("Go", true);
    // The held state went past 0.9 long ago, so one frame with Go set is enough to leave it.
    Step(1, kDt);
    EXPECT_TRUE(held.IsName("B"));
    // Frame 93, or 1.55 s: the looping state has now passed its second exit point at 1.5.
    Step(2, kDt);
    EXPECT_TRUE(looped.IsName("B"));
}

// Until a fade ends the source is still current, so a caller that tests the current state repeats
// its request each frame. Those repeats must not restart the fade: its weight would never get far,
// and B would never become current.
TEST_F(AnimationTest, AskingEveryFrameForTheStateBeingFadedToLetsTheFadeRunItsCourse) {
    Animator& a = Make(R"({"layers": [{"states": [
        {"name": "A", "loop": true, "hooks": [{"type": "RecordingHook", "tag": "a"}]},
        {"name": "B", "loop": true, "hooks": [{"type": "RecordingHook", "tag": "b"}]}]}]})");
    Step(2, kDt);
    // As locomotion does for its landing: "cross-fade to Land unless Land is current".
    auto land = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            // IsName turns true when the fade completes, so this asks again in each frame before
            // that.
            if (!a.IsName("B")) a.CrossFadeInFixedTime("B", 0.1f);
            Step(1, kDt);
        }
    };
    land(3);
    EXPECT_EQ(a.GetNextStateName(), "B");
    // Three frames of a six-frame fade. If each request restarted it, the weight would stay near
    // 1/6.
    EXPECT_NEAR(a.transitionWeight(), 0.5f, 0.01f);
    land(10);
    EXPECT_TRUE(a.IsName("B"));
    EXPECT_NEAR(a.normalizedTime(), 13.0f / 60, 0.01f);  // B's time ran on from the first ask
    std::vector<std::string> changes;
    for (auto& line : RecordingHook::log())
        if (line.rfind("update", 0) != 0) changes.push_back(line);
    // A single enter for B shows that the repeated requests did not count as new visits.
    EXPECT_EQ(changes, (std::vector<std::string>{"enter:A:a", "enter:B:b", "exit:A:a"}));
}

// Unlike a fade between two states, here one state is both source and target. Its hooks hear the
// old visit end before the new one begins, so enter and exit calls stay paired.
TEST_F(AnimationTest, AStateFadedIntoItselfStartsOverAndItsHooksHearTheOldVisitEndFirst) {
    Animator& a = Make(R"({"layers": [{"states": [
        {"name": "Hit", "hooks": [{"type": "RecordingHook", "tag": "h"}]}]}]})");
    Step(30, kDt);
    a.CrossFadeInFixedTime("Hit", 0.1f);  // a second hit replays the reaction
    Step(12, kDt);
    EXPECT_TRUE(a.IsName("Hit"));
    EXPECT_FALSE(a.IsInTransition());
    // Time counts from the second hit: 12/60 = 0.2. Had the first visit gone on, it would read
    // 42/60 = 0.7.
    EXPECT_NEAR(a.normalizedTime(), 12.0f / 60, 0.01f);
    std::vector<std::string> changes;
    for (auto& line : RecordingHook::log())
        if (line.rfind("update", 0) != 0) changes.push_back(line);
    EXPECT_EQ(changes, (std::vector<std::string>{"enter:Hit:h", "exit:Hit:h", "enter:Hit:h"}));
    // The end of the fade must not send a second exit to the state that is still playing.
    EXPECT_EQ(RecordingHook::log().back(), "update:Hit:h");  // the new visit goes on
}

TEST_F(AnimationTest, BonesAStateLeavesAloneReturnToTheirRestPose) {
    Write("animation/raise.clip.json", R"({"length": 1, "loop": true,
        "bones": {"Arm": [{"time": 0, "rotation": [0, 90, 0], "position": [0, 1, 0]}]}})");
    Animator& a = Make(R"({"layers": [{"states": [
        {"name": "Raise", "clip": "animation/raise.clip.json"}, {"name": "Rest"}]}]})");
    SceneObject& arm = world.CreateObject("Arm", nullptr, &a.transform());
    // The rest pose differs from both zero and the clip's pose, so returning to it cannot be
    // confused with a reset. It is set before the first Step, since stepping overwrites the bone.
    arm.transform().SetLocalEulerAngles({0, 30, 0});  // as the model was built
    arm.transform().SetLocalPosition({0, 2, 0});
    Step(2, kDt);
    EXPECT_NEAR(AngleDeg(arm.transform().localRotation(), math::Euler({0, 90, 0})), 0, 0.1f);
    EXPECT_NEAR(arm.transform().localPosition().y, 1, 1e-4f);
    a.CrossFadeInFixedTime("Rest", 0.2f);
    // Half of the 0.2 s fade: rotation (90 + 30) / 2 = 60 degrees and height (1 + 2) / 2 = 1.5.
    // The state without a clip contributes the rest pose.
    Step(6, kDt);
    EXPECT_NEAR(AngleDeg(arm.transform().localRotation(), math::Euler({0, 60, 0})), 0, 1);
    EXPECT_NEAR(arm.transform().localPosition().y, 1.5f, 0.02f);
    // 16 frames in all, past the 12 that the fade takes, so just the rest pose remains.
    Step(10, kDt);
    EXPECT_NEAR(AngleDeg(arm.transform().localRotation(), math::Euler({0, 30, 0})), 0, 0.1f);
    EXPECT_NEAR(arm.transform().localPosition().y, 2, 1e-4f);
}

// A frame that starts a fade also advances the state being left. An event reached in that frame
// must be heard, and it must not be heard again while the old state fades out.
TEST_F(AnimationTest, EventsFireOnceAroundFadesThatStartInTheirFrame) {
    Write("animation/swing.clip.json", R"({"length": 1, "events": [
        {"time": 0, "function": "Say", "arg": "swing starts"},
        {"time": 1, "function": "Say", "arg": "swing ends"}]})");
    Write("animation/loop.clip.json", R"({"length": 1, "loop": true, "events": [
        {"time": 0.5, "function": "Say", "arg": "loop half"}]})");
    // The swing's exit-time transition fades out in the frame its last event fires; a fade
    // asked for from code starts in the frame of the loop's first event.
    Animator& a = Make(R"({"layers": [{"states": [
        {"name": "Swing", "clip": "animation/swing.clip.json"},
        {"name": "Loop", "clip": "animation/loop.clip.json"}],
        "transitions": [{"from": "Swing", "to": "Loop", "hasExitTime": true, "exitTime": 1,
                         "duration": 0.25}]}]})");
    auto* probe = a.gameObject().AddComponent<EventProbe>();
    // About 1.67 s: the swing ends at 1 s, and the loop, started there, reaches its 0.5 event near
    // 1.5 s.
    Step(100, kDt);  // the swing, then more than half of the loop
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"swing starts", "swing ends", "loop half"}));
    // Cleared so that the second half counts afresh. The steps that follow stop about one frame
    // short of the loop's next event at 1.5 passes.
    probe->heard.clear();
    while (a.normalizedTime() + kDt < 1.5f) Step(1, kDt);
    // The next frame both starts this fade and crosses the loop's event.
    a.CrossFadeInFixedTime("Swing", 0.25f);
    // Half a second completes the 0.25 s fade but brings the swing only to about 0.5, so its
    // closing event is not due yet.
    Step(30, kDt);
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"loop half", "swing starts"}));
}
