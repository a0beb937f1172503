// TweenAnimation from scene data: playing at the start, restarts from the remembered start value,
// operations by id and from scene events, what it animates, copies, and broken data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/reflect/registry.h"
#include "platform/ui/tween_animation.h"
#include "platform/ui/ui.h"
#include "support/test_world.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Measures straight-line distance, so the errors of the three axes together must stay under 1e-4.
// The margin absorbs the float rounding that builds up over many frames.
bool Near(vec3 a, vec3 b) {
    return glm::length(a - b) < 1e-4f;
}

// Tests load their objects from scene JSON, advance the world by hand, then look at transforms,
// components and the log. Objects are looked up by path after the load, since the JSON gives no
// C++ reference to them.
class TweenAnimationTest : public TestWorld {
  protected:
    // Loads the object entries and places them; fails the test on any load error.
    void Load(const std::string& objects) {
        // The entries are pasted between the array brackets, so they must be comma-separated JSON
        // objects without a trailing comma. ASSERT_TRUE leaves just this function, not the calling
        // test, which runs on after a failed load.
        LoadResult r = LoadSceneString(R"({ "name": "Test", "objects": [ )" + objects + " ] }");
        ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.errors);
    }
    SceneObject& At(const std::string& path) {
        SceneObject* found = nullptr;
        world.ForEachObject([&](SceneObject& o) {
            // The first match in visiting order wins; once found is set, later objects with the
            // same path are passed over.
            if (!found && o.path() == path) found = &o;
        });
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    // Callers index the result by the order of the entries in the JSON, so [0] is the first
    // TweenAnimation listed. Components of other types do not take up an index.
    std::vector<TweenAnimation*> Animations(const std::string& path) {
        std::vector<TweenAnimation*> all;
        At(path).GetComponents(all);
        return all;
    }
};

// The hint panel's pattern: two "Open" animations that wait for a restart, one "Close", and the
// first Open's completion restarting Close through a scene event.
const char* kPanel = R"(
    { "id": "Panel", "position": [0, 0, 0], "components": [
        { "type": "CanvasGroup" },
        { "type": "TweenAnimation", "id": "Open", "animationType": "LocalMove",
          "endValueV3": [0, 10, 0], "duration": 1, "easeType": "Linear", "autoPlay": false,
          "OnComplete": [ { "target": "#Panel:TweenAnimation", "call": "DORestartById",
                            "arg": "Close" } ] },
        { "type": "TweenAnimation", "id": "Open", "animationType": "Scale",
          "endValueV3": [2, 2, 2], "duration": 1, "easeType": 1, "autoPlay": false },
        { "type": "TweenAnimation", "id": "Close", "animationType": "Fade", "endValueFloat": 0,
          "duration": 1, "easeType": "Linear", "autoPlay": false } ] })";

TEST_F(TweenAnimationTest, RestartByIdPlaysOnlyTheMatchingAnimationsFromTheirStart) {
    Load(kPanel);
    SceneObject& panel = At("Panel");
    Transform& t = panel.transform();
    auto* group = panel.GetComponent<CanvasGroup>();
    Step();
    EXPECT_TRUE(Near(t.localPosition(), {0, 0, 0})) << "autoPlay false waits";

    // Two components share the id "Open", so one call restarts both and returns 2.
    EXPECT_EQ(TweenAnimation::RestartById(panel, "Open"), 2);
    StepSeconds(0.5f);
    // Halfway through a linear second the move is at 10 * 0.5 = 5 and the scale at 1 + (2 - 1) *
    // 0.5 = 1.5.
    EXPECT_TRUE(Near(t.localPosition(), {0, 5, 0}));
    EXPECT_TRUE(Near(t.localScale(), {1.5f, 1.5f, 1.5f})) << "easeType by number: 1 is Linear";
    EXPECT_EQ(group->alpha, 1) << "Close is not touched";

    // This brings Open to its full second, so its OnComplete fires during these frames and Close
    // starts from there.
    StepSeconds(0.5f);
    EXPECT_TRUE(Near(t.localPosition(), {0, 10, 0}));
    StepSeconds(0.5f);
    // Close takes alpha from 1 to 0 in a second, so half a second gives 0.5. The narrow tolerance
    // also shows that Close was not advanced in the frame that restarted it.
    EXPECT_NEAR(group->alpha, 0.5f, 1e-4f) << "Open's OnComplete restarted Close";

    // A second restart replays from the remembered start, not from where the last one ended.
    EXPECT_EQ(TweenAnimation::RestartById(panel, "Open"), 2);
    // No frame runs between the restart and these checks, so the restart itself has to write the
    // start values.
    EXPECT_TRUE(Near(t.localPosition(), {0, 0, 0}));
    EXPECT_TRUE(Near(t.localScale(), {1, 1, 1}));
    StepSeconds(1);
    EXPECT_TRUE(Near(t.localPosition(), {0, 10, 0}));
    // An id that matches nothing is no error; the count is simply 0.
    EXPECT_EQ(TweenAnimation::RestartById(panel, "Nothing"), 0);
}

TEST_F(TweenAnimationTest, AutoPlayStartsWithTheSceneAndRestartKeepsRelativeEndsFromTheStart) {
    Load(R"(
        { "id": "Crate", "position": [1, 0, 0], "components": [
            { "type": "TweenAnimation", "animationType": "Move", "endValueV3": [0, 5, 0],
              "isRelative": true, "duration": 1, "easeType": "Linear" } ] },
        { "id": "Sign", "position": [0, 3, 0], "components": [
            { "type": "TweenAnimation", "animationType": "LocalMove", "endValueV3": [0, 0, 0],
              "isFrom": true, "duration": 1, "delay": 0.5, "easeType": "Linear",
              "ignoreTimeScale": true } ] })");
    Transform& crate = At("Crate").transform();
    Transform& sign = At("Sign").transform();
    // Set before the first frame, so the Crate's animation gets no scaled time at all until the
    // scale goes back to 1.
    Time::SetTimeScale(0);
    Step();
    // isFrom swaps the ends: Sign runs from endValueV3 (0, 0, 0) to where it was placed, (0, 3,
    // 0). The jump has to show although the half-second delay has hardly begun.
    EXPECT_TRUE(Near(sign.localPosition(), {0, 0, 0})) << "a From animation jumps to its end";
    StepSeconds(1);
    EXPECT_TRUE(Near(crate.position(), {1, 0, 0})) << "frozen by the time scale";
    // Of this real second, 0.5 s goes to the delay and 0.5 s to the move, so y is about 3 * 0.5 =
    // 1.5. The single step before adds a little, hence a lower bound and not an exact value.
    EXPECT_GT(sign.localPosition().y, 1.4f) << "real time runs on";
    Time::SetTimeScale(1);
    StepSeconds(1);
    // This was the Crate's first second of scaled time. Its end is relative: (1, 0, 0) + (0, 5, 0)
    // = (1, 5, 0).
    EXPECT_TRUE(Near(crate.position(), {1, 5, 0}));
    EXPECT_TRUE(Near(sign.localPosition(), {0, 3, 0}));

    Animations("Crate")[0]->DORestart();
    EXPECT_TRUE(Near(crate.position(), {1, 0, 0}));
    StepSeconds(1);
    EXPECT_TRUE(Near(crate.position(), {1, 5, 0})) << "relative to the start, not to (1, 5, 0)";
}

TEST_F(TweenAnimationTest, OperationsByNamePauseCompleteAndKill) {
    Load(R"(
        { "id": "Box", "components": [
            { "type": "TweenAnimation", "id": "Grow", "animationType": "Scale",
              "endValueV3": [3, 3, 3], "duration": 1, "easeType": "Linear",
              "OnComplete": [ { "target": "#Flag", "call": "SetActive", "arg": false } ] },
            { "type": "TweenAnimation", "id": "Count", "animationType": "Value", "value": 2,
              "endValueFloat": 10, "duration": 1, "easeType": "Linear", "loops": 2,
              "loopType": "Yoyo" } ] },
        { "id": "Flag" })");
    auto anims = Animations("Box");
    TweenAnimation& grow = *anims[0];
    TweenAnimation& count = *anims[1];
    SceneObject& flag = At("Flag");
    StepSeconds(0.5f);
    // The Value type animates the component's own number, starting from the 2 given in the data: 2
    // + (10 - 2) * 0.5 = 6.
    EXPECT_NEAR(count.value, 6, 1e-3f);

    EXPECT_TRUE(CallOperation(grow, "DOPause"));
    StepSeconds(0.25f);
    // Paused halfway, at 1 + (3 - 1) * 0.5 = 2, and the quarter second since has not moved it.
    // Count was not paused and has now run for 0.75 s.
    EXPECT_NEAR(grow.transform().localScale().x, 2, 1e-3f);
    EXPECT_TRUE(CallOperation(grow, "DOPlay"));
    EXPECT_TRUE(grow.tween().IsPlaying());

    // No frame follows before the checks, so both the end value and OnComplete, which switches
    // Flag off, must happen inside this call.
    EXPECT_TRUE(CallOperation(grow, "DOCompleteById", std::string("Grow")));
    EXPECT_TRUE(Near(grow.transform().localScale(), {3, 3, 3}));
    EXPECT_FALSE(flag.activeSelf()) << "OnComplete ran";

    EXPECT_TRUE(CallOperation(count, "DOKill"));
    StepSeconds(0.5f);
    EXPECT_FALSE(count.tween().IsActive());
    // The kill came 0.75 s into the first loop: 2 + 8 * 0.75 = 8. The half second after it adds
    // nothing.
    EXPECT_NEAR(count.value, 8, 1e-3f) << "killed where it was";
    // A restart works even after a kill has left the tween inactive, and it puts the value back to
    // 2 before any frame runs.
    EXPECT_TRUE(CallOperation(count, "DORestart"));
    EXPECT_EQ(count.value, 2);
    StepSeconds(2.5f);
    EXPECT_EQ(count.value, 2) << "two yoyo loops end at the start";

    // This checks that each name is a known operation that accepts a string. The restart stands
    // last, after the kill, so that DOComplete below has an animation to finish.
    for (const char* op : {"DOPlayById", "DOPauseById", "DOKillById", "DORestartById"})
        EXPECT_TRUE(CallOperation(count, op, std::string("Count"))) << op;
    EXPECT_TRUE(CallOperation(count, "DOComplete"));
}

TEST_F(TweenAnimationTest, CompleteAllFinishesWhatIsRunningAndLeavesTheRest) {
    Load(R"(
        { "id": "Box", "components": [
            { "type": "TweenAnimation", "id": "IsOpen", "animationType": "LocalMove",
              "endValueV3": [0, 4, 0], "duration": 1 },
            { "type": "TweenAnimation", "id": "IsClose", "animationType": "Scale",
              "endValueV3": [0, 0, 0], "duration": 1, "autoPlay": false } ] })");
    Transform& t = At("Box").transform();
    // This frame lets IsOpen start on its own. IsClose has autoPlay off and stays waiting, which
    // is why CompleteAll returns 1 and not 2.
    Step();
    EXPECT_EQ(TweenAnimation::CompleteAll(t.gameObject()), 1);
    EXPECT_TRUE(Near(t.localPosition(), {0, 4, 0}));
    EXPECT_TRUE(Near(t.localScale(), {1, 1, 1})) << "the paused one is not running";
}

TEST_F(TweenAnimationTest, FadePrefersTheGroupUnlessAComponentIsNamed) {
    Load(R"(
        { "id": "Hint", "components": [
            { "type": "CanvasGroup" }, { "type": "Image" },
            { "type": "TweenAnimation", "animationType": "Fade", "endValueFloat": 0,
              "duration": 1 },
            { "type": "TweenAnimation", "animationType": "Color", "target": "#Hint:Image",
              "endValueColor": [1, 0, 0, 0.5], "duration": 1 } ] },
        { "id": "Label", "components": [
            { "type": "Text" },
            { "type": "TweenAnimation", "animationType": "Fade", "endValueFloat": 0.5,
              "duration": 1 } ] })");
    SceneObject& hint = At("Hint");
    StepSeconds(1);
    // Had the Fade picked the Image, the group's alpha would still be 1 here. Exact comparison
    // works because a finished animation lands on its end value.
    EXPECT_EQ(hint.GetComponent<CanvasGroup>()->alpha, 0);
    EXPECT_EQ(hint.GetComponent<Image>()->color, (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(At("Label").GetComponent<Text>()->color.a, 0.5f);
}

TEST_F(TweenAnimationTest, NothingToAnimateIsReportedOnceAndEveryOperationIsANoOp) {
    Load(R"(
        { "id": "Empty", "components": [
            { "type": "TweenAnimation", "id": "Open", "animationType": "Fade", "duration": 1 },
            { "type": "TweenAnimation", "id": "Grow", "animationType": "Size", "duration": 1 } ] })");
    SceneObject& empty = At("Empty");
    Step();
    EXPECT_TRUE(
        log.Contains("Empty: TweenAnimation 'Open': Fade needs a CanvasGroup, Image or "
                     "Text on 'Empty'"));
    EXPECT_TRUE(log.Contains("Empty: TweenAnimation 'Grow': Size needs a RectTransform"));
    log.Clear();
    // The result counts components with a matching id, not animations that really started, so one
    // with nothing to animate still counts.
    EXPECT_EQ(TweenAnimation::RestartById(empty, "Open"), 1);
    TweenAnimation::CompleteById(empty, "Grow");
    Step();
    // The log was cleared after the first report, so an empty log shows that neither the restart
    // nor the completion reports the problem again.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(Animations("Empty")[0]->tween().IsActive());
}

TEST_F(TweenAnimationTest, ATargetDestroyedMidFlightEndsTheAnimationSafely) {
    Load(R"(
        { "id": "Box" },
        { "id": "Mover", "components": [
            { "type": "TweenAnimation", "id": "Go", "animationType": "Move", "target": "#Box",
              "endValueV3": [0, 0, 9], "duration": 1,
              "OnComplete": [ { "target": "#Mover", "call": "SetActive", "arg": false } ] } ] })");
    SceneObject& mover = At("Mover");
    TweenAnimation& anim = *Animations("Mover")[0];
    StepSeconds(0.5f);
    EXPECT_GT(At("Box").transform().position().z, 0);
    // The component sits on Mover and only its target goes, so the component lives on and has to
    // cope with a target that no longer exists.
    world.DestroyNow(At("Box"));
    Step();
    EXPECT_FALSE(anim.tween().IsActive());
    anim.DORestart();
    anim.DOComplete();
    Step();
    EXPECT_TRUE(mover.activeSelf()) << "a dead target completes nothing";

    // And the animation itself going takes its tween along.
    Load(R"(
        { "id": "Spinner", "components": [
            { "type": "TweenAnimation", "animationType": "LocalRotate", "endValueV3": [0, 90, 0],
              "duration": 1 } ] })");
    SceneObject& spinner = At("Spinner");
    Step();
    // The handle is copied out first, because the component is about to be destroyed and the tween
    // must still be checked afterwards.
    Tween spin = spinner.GetComponent<TweenAnimation>()->tween();
    EXPECT_TRUE(spin.IsPlaying());
    world.DestroyNow(*spinner.GetComponent<TweenAnimation>());
    // No frame runs in between: the tween ends together with its component, not at the next
    // update.
    EXPECT_FALSE(spin.IsActive());
}

TEST_F(TweenAnimationTest, ACopyAnimatesItselfNotTheOriginal) {
    Load(R"(
        { "id": "Door", "components": [
            { "type": "TweenAnimation", "id": "Open", "animationType": "LocalMove",
              "endValueV3": [4, 0, 0], "isRelative": true, "duration": 1,
              "easeType": "Linear" } ] })");
    SceneObject& door = At("Door");
    StepSeconds(0.5f);
    SceneObject* copy = world.Instantiate(door);
    ASSERT_NE(copy, nullptr);
    // This must come before the copy's first frame, which is when it reads its start value. The z
    // of 5 tells the copy's start apart from the door's.
    copy->transform().SetLocalPosition({0, 0, 5});
    Step();  // the copy starts: its own start value, its own tween
    TweenAnimation::RestartById(*copy, "Open");
    StepSeconds(0.25f);
    // The door has run for at least 0.75 s by now, so its x is about 4 * 0.75 = 3 or a little
    // more.
    EXPECT_GT(door.transform().localPosition().x, 2.9f) << "the original played on";
    EXPECT_NEAR(copy->transform().localPosition().z, 5, 1e-4f);
    // The restart put the copy back at (0, 0, 5), and a quarter of the relative 4 is 1.
    EXPECT_NEAR(copy->transform().localPosition().x, 1, 1e-3f);
}

struct BrokenCase {
    const char* what;
    // JSON members pasted right after the "type" entry and its comma, so they must not begin with
    // a comma.
    const char* fields;
    const char* message;
};

// Every path starts with /objects/0/components/0 because the test builds one object with one
// component. The offending value is quoted as JSON text, so a string keeps its double quotes while
// a number such as 11 has none.
const BrokenCase kBroken[] = {
    {"negative duration", R"("duration": -1)",
     "content/scenes/test.json: /objects/0/components/0/duration: expected seconds >= 0, got -1"},
    {"negative delay", R"("delay": -0.5)",
     "content/scenes/test.json: /objects/0/components/0/delay: expected seconds >= 0, got -0.5"},
    {"no loops", R"("loops": 0)",
     "content/scenes/test.json: /objects/0/components/0/loops: expected -1 (forever) or a count "
     ">= 1, got 0"},
    {"unknown ease", R"("easeType": "Wobble")",
     "content/scenes/test.json: /objects/0/components/0/easeType: '\"Wobble\"' is not a value of "
     "Ease"},
    {"ease by a number not listed", R"("easeType": 11)",
     "content/scenes/test.json: /objects/0/components/0/easeType: '11' is not a value of Ease"},
    {"unknown type", R"("animationType": "Spin")",
     "content/scenes/test.json: /objects/0/components/0/animationType: '\"Spin\"' is not a value "
     "of TweenAnimationType"},
    {"unknown operation",
     R"("OnComplete": [ { "target": "#Box:TweenAnimation", "call": "DORestartByName" } ])",
     "content/scenes/test.json: /objects/0/components/0/OnComplete/0/call: 'TweenAnimation' has "
     "no operation 'DORestartByName'"},
};

TEST_F(TweenAnimationTest, BrokenDataIsALocatedLoadError) {
    for (const BrokenCase& c : kBroken) {
        SCOPED_TRACE(c.what);
        const size_t before = world.objectCount();
        LoadResult r = LoadSceneString(
            std::string(R"({ "name": "Test", "objects": [ { "id": "Box", "components": [ )") +
            R"({ "type": "TweenAnimation", )" + c.fields + " } ] } ] }");
        EXPECT_FALSE(r.ok);
        // ElementsAre with one entry demands exactly one error and its full text, so a follow-up
        // error from the same mistake would fail the case.
        EXPECT_THAT(r.errors, ElementsAre(c.message));
        // A rejected scene must leave nothing behind, not even the Box whose own entry is well
        // formed.
        EXPECT_EQ(world.objectCount(), before);
    }
}

}  // namespace
