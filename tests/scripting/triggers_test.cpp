// Trigger volumes, conditional lists, the action button, delays and countdowns, animation events.
#include <gtest/gtest.h>

#include "game/scripting/animation_event_triggers.h"
#include "game/scripting/button_events.h"
#include "game/scripting/event_triggers.h"
#include "game/scripting/trigger_events.h"
#include "platform/core/time.h"
#include "platform/ui/ui.h"
#include "scripting_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Builds the entry for a body that can set off triggers. It is kinematic and without gravity, so
// it stays where MoveTo puts it, and it starts at x = -10, well clear of a 2 unit volume at the
// origin, which it touches only within 1.5 units.
std::string Mover(const std::string& id, const std::string& tag) {
    return R"({ "id": ")" + id + R"(", "tag": ")" + tag + R"(", "position": [-10, 0, 0],
        "components": [ { "type": "SphereCollider", "radius": 0.5 },
                        { "type": "Rigidbody", "isKinematic": true, "useGravity": false } ] })";
}

TEST_F(Scripting,
       ATagListedTwiceReactsTwiceForEachTaggedColliderAndConditionalListsFollowTheirSlot) {
    // The repeated "Player" is deliberate: the events below fire once per matching entry of
    // TriggerTags, not once per collider. The conditional component sits on the same object but
    // stays silent until it is plugged in.
    Load(R"({ "id": "Volume", "components": [
          { "type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true },
          { "type": "TriggerEvents", "TriggerTags": ["Player", "Player"],
            "OnVolumeEnterEvent": [ )" +
         SayCall("enter") + R"( ],
            "OnVolumeExitEvent": [ )" +
         SayCall("exit") + R"( ] },
          { "type": "ConditionalTriggerEvents", "OnTriggerEvent": [ )" +
         SayCall("extra") + R"( ] } ] },
        )" +
         Mover("A", "Player") + "," + Mover("B", "Player") + "," + Mover("Crate", "Untagged"));
    Step();
    auto& volume = Get<TriggerEvents>("Volume");
    auto* extra = &Get<ConditionalTriggerEvents>("Volume");

    MoveTo("Crate", {0, 0, 0});
    EXPECT_EQ(TakeSaid(), Lines{}) << "an untagged collider is ignored";
    MoveTo("A", {0, 0, 0});
    EXPECT_EQ(TakeSaid(), (Lines{"enter", "enter"}));

    // Plugged in: the second tagged collider fires the volume's list, then the extra one.
    volume.AddOnEnterConditionalEvent(extra);
    volume.AddOnExitConditionalEvent(extra);
    // A is still inside, so this also shows that a volume already occupied fires again for another
    // collider. Each of the two tag matches runs the whole pair, hence enter, extra, enter, extra
    // rather than both enters first.
    MoveTo("B", {0.5f, 0, 0});
    EXPECT_EQ(TakeSaid(), (Lines{"enter", "extra", "enter", "extra"}));
    MoveTo("B", {-10, 0, 0});
    EXPECT_EQ(TakeSaid(), (Lines{"exit", "extra", "exit", "extra"}));

    // Taken out again: only the volume's own list.
    volume.RemoveOnEnterConditionalEvent();
    volume.RemoveOnExitConditionalEvent();
    // A has been inside since before the extra list was plugged in; leaving and coming back tests
    // both emptied slots.
    MoveTo("A", {-10, 0, 0});
    MoveTo("A", {0, 0, 0});
    EXPECT_EQ(TakeSaid(), (Lines{"exit", "exit", "enter", "enter"}));
}

TEST_F(Scripting, TheActionButtonFiresOnceForTheLastAssignmentAndLeavingTheVolumeHidesIt) {
    // Both assigners share one button, which starts inactive. Only Lever has a volume, whose enter
    // event calls AssignEvents; Door is assigned by hand later. Lever also names a conditional
    // list, which runs after its own click events.
    Load(R"({ "id": "ActionButton", "active": false, "components": [ { "type": "Button" } ] },
        { "id": "Lever", "components": [
          { "type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true },
          { "type": "TriggerEvents",
            "OnVolumeEnterEvent": [ { "target": "#Lever:ButtonEventsAssign", "call": "AssignEvents" } ] },
          { "type": "ButtonEventsAssign", "Button": "#ActionButton:Button",
            "OnButtonClick": [ )" +
         SayCall("lever") + R"( ],
            "ConditionalEvents": "#Lever:ConditionalTriggerEvents" },
          { "type": "ConditionalTriggerEvents", "OnTriggerEvent": [ )" +
         SayCall("bonus") + R"( ] } ] },
        { "id": "Door", "components": [
          { "type": "ButtonEventsAssign", "Button": "#ActionButton:Button",
            "OnButtonClick": [ )" +
         SayCall("door") + R"( ] } ] },
        )" +
         Mover("A", "Player"));
    Step();
    auto& button = Get<Button>("ActionButton");
    // Entering runs the volume's event, which calls AssignEvents, which in turn shows the button
    // and attaches Lever's listener.
    MoveTo("A", {0, 0, 0});
    EXPECT_TRUE(button.gameObject().activeSelf());
    button.Click();
    button.Click();  // hidden, no listener: nothing
    EXPECT_EQ(TakeSaid(), (Lines{"lever", "bonus"}));
    EXPECT_FALSE(button.gameObject().activeSelf());

    // Two assignments in turn: the later one owns the next press.
    Get<ButtonEventsAssign>("Lever").AssignEvents();
    // This replaces Lever's listener instead of adding to it, otherwise the click would say
    // "lever" and "bonus" as well.
    Get<ButtonEventsAssign>("Door").AssignEvents();
    button.Click();
    EXPECT_EQ(TakeSaid(), Lines{"door"});

    // Offered by the volume, taken away when the player walks out (the listener stays).
    Get<ButtonEventsAssign>("Lever").AssignEvents();
    // A has stood in the volume since the first press. The scene wires no exit event, so hiding
    // the button does not depend on one being set up.
    MoveTo("A", {-10, 0, 0});
    EXPECT_FALSE(button.gameObject().activeSelf());
    EXPECT_EQ(button.listenerCount(), 1u);
    // Hiding alone leaves the listener attached; CancelEvents is what detaches it.
    Get<ButtonEventsAssign>("Lever").CancelEvents();
    EXPECT_EQ(button.listenerCount(), 0u);
}

TEST_F(Scripting, ALabelledCountdownShowsWholeSecondsHoldsWhilePausedAndDiesWithItsObject) {
    // Bomb has a label and runs on scaled time, while Quiet has no label and ignores the time
    // scale, so freezing time can tell them apart.
    Load(R"({ "id": "Timer", "components": [ { "type": "Text" } ] },
        { "id": "Bomb", "components": [
          { "type": "DelayTriggerEvent", "TimerText": "#Timer:Text",
            "Events": [ )" +
         SayCall("boom") + R"( ] } ] },
        { "id": "Quiet", "components": [
          { "type": "DelayTriggerEvent", "IgnoreTimeScale": true,
            "Events": [ )" +
         SayCall("quiet") + R"( ] } ] })");
    Step();
    auto& label = Get<Text>("Timer");
    auto& bomb = Get<DelayTriggerEvent>("Bomb");

    bomb.TriggerEvent(3);
    Lines shown;
    // The loop ends with the frame in which "boom" is said; 200 frames, about 3.3 s, are only a
    // limit in case it never comes.
    for (int frame = 0; frame < 200 && Said().empty(); ++frame) {
        // A text is noted only when it differs from the last one, so the 60 or so frames showing
        // "2" leave a single entry.
        if (label.gameObject().activeSelf() && (shown.empty() || shown.back() != label.text))
            shown.push_back(label.text);
        Step();
    }
    EXPECT_EQ(shown, (Lines{"3", "2", "1", "0"}));
    EXPECT_EQ(TakeSaid(), Lines{"boom"});
    EXPECT_FALSE(label.gameObject().activeSelf());
    EXPECT_NEAR(Time::time(), 3.0f + 2.0f / 60, 0.05f);

    // Zero fires at once and never shows the label.
    bomb.TriggerEvent(0);
    // No step lies between the call and this check, so a zero delay must fire inside TriggerEvent
    // itself.
    EXPECT_EQ(TakeSaid(), Lines{"boom"});
    EXPECT_FALSE(label.gameObject().activeSelf());

    // Frozen time holds the labelled countdown; the unlabelled real-time wait goes on.
    bomb.TriggerEvent(3);
    Get<DelayTriggerEvent>("Quiet").TriggerEvent(3);
    Time::SetTimeScale(0);
    // Longer than the 3 s wait, so the real-time one finishes while the labelled one has not lost
    // even its first second.
    StepSeconds(3.2f);
    EXPECT_EQ(TakeSaid(), Lines{"quiet"});
    EXPECT_EQ(label.text, "3");
    // The countdown held at 3 goes on from here, so the next second of steps leaves it about 2 s
    // from firing when its object is switched off.
    Time::SetTimeScale(1);

    // Deactivated mid-countdown: it never fires, not even once active again.
    StepSeconds(1);
    bomb.gameObject().SetActive(false);
    // More than the 2 s that were left, so a countdown that survived the deactivation would have
    // fired by now.
    StepSeconds(3);
    bomb.gameObject().SetActive(true);
    StepSeconds(3);
    EXPECT_EQ(TakeSaid(), Lines{});
}

TEST_F(Scripting, ADelayedActivationEventIsCancelledByDeactivationAndWaitsInFullAgain) {
    Load(R"({ "id": "Late", "components": [
          { "type": "EventTriggersDelay", "EnableDelay": 1,
            "OnActivateEvent": [ )" +
         SayCall("late") + R"( ] } ] },
        { "id": "Doomed", "components": [ { "type": "TimedDestroy" } ] },
        { "id": "Spared", "components": [ { "type": "TimedDestroy" } ] })");
    SceneObject& late = Named("Late");
    // Just short of the 1 s EnableDelay, so the event is still pending when the object is switched
    // off.
    StepSeconds(0.9f);
    late.SetActive(false);
    Named("Spared").SetActive(false);
    StepSeconds(0.5f);
    EXPECT_EQ(TakeSaid(), Lines{});
    late.SetActive(true);
    // Had the wait resumed where it stopped, the remaining 0.1 s would have run out here. A fresh
    // full second has not, and ends during the next 0.1 s.
    StepSeconds(0.95f);
    EXPECT_EQ(TakeSaid(), Lines{});
    StepSeconds(0.1f);
    EXPECT_EQ(TakeSaid(), Lines{"late"});

    StepSeconds(2.5f);  // 4.45 s since the start
    // The steps so far add up to 0.9 + 0.5 + 0.95 + 0.1 + 2.5 = 4.95 s, past the 4 s after which a
    // TimedDestroy removes its object.
    EXPECT_EQ(world.Find("Doomed"), nullptr);
    bool spared = false;
    // The search goes through ForEachObject because it visits inactive objects too, and Spared is
    // still inactive.
    world.ForEachObject([&](SceneObject& o) { spared |= o.name == "Spared"; });
    EXPECT_TRUE(spared) << "deactivated before its 4 s, it stays";
}

TEST_F(Scripting, AnAnimationEventFiresTheFirstRecordOfItsNameOnly) {
    Load(
        R"({ "id": "Clip", "components": [ { "type": "AnimationEventTriggers", "AnimationCallBacks": [
          { "EventCallBack": "Wave", "OnEventCallBack": [ )" +
        SayCall("first") + R"( ] },
          { "EventCallBack": "Wave", "OnEventCallBack": [ )" +
        SayCall("second") + R"( ] },
          { "EventCallBack": "Point", "OnEventCallBack": [ )" +
        SayCall("point") + R"( ] } ] } ] })");
    auto& d = Get<AnimationEventTriggers>("Clip");
    // "wave" matches no record because names are compared with their case, and "Nod" has none at
    // all; both pass without any effect.
    for (const char* e : {"Wave", "wave", "Point", "Nod"}) d.EventTrigger(e);
    EXPECT_EQ(TakeSaid(), (Lines{"first", "point"}));
}

TEST_F(Scripting, ARaftCarriesWhatBoardsItAndLookersTurnOnceTowardWhatEnters) {
    Load(R"({ "id": "Raft", "position": [20, 0, 0], "components": [
          { "type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true },
          { "type": "MakeChildEvent", "OnVolumeEnterEvent": [ )" +
         SayCall("aboard") + R"( ],
            "OnVolumeExitEvent": [ )" +
         SayCall("ashore") + R"( ] } ] },
        { "id": "Watch", "components": [
          { "type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true },
          { "type": "LookAtTrigger", "Looker": [ "#Guard" ], "OnVolumeEnterEvent": [ )" +
         SayCall("seen") + R"( ] } ] },
        { "id": "Guard", "position": [5, 0, 5] },
        )" +
         Mover("A", "Player"));
    Step();
    SceneObject& a = Named("A");
    // Boarding makes A a child of the raft but must keep its world position: read as an offset
    // from the raft at x = 20, the same numbers would put it at 40.5.
    MoveTo("A", {20.5f, 0, 0});
    EXPECT_EQ(a.transform().parent(), &Named("Raft").transform());
    EXPECT_NEAR(glm::distance(a.transform().position(), vec3(20.5f, 0, 0)), 0, 1e-4f);
    // The path has changed with the parent, and Named compares full paths, so plain "A" would no
    // longer be found.
    MoveTo("Raft/A", {-10, 0, 0});
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_NEAR(glm::distance(a.transform().position(), vec3(-10, 0, 0)), 0, 1e-4f);
    EXPECT_EQ(TakeSaid(), (Lines{"aboard", "ashore"}));

    // The guard turns to face the way from the watch volume to the player, heading only.
    MoveTo("A", {0.9f, 0.5f, 0});
    EXPECT_EQ(TakeSaid(), Lines{"seen"});
    // The way from Watch at the origin to A is (0.9, 0.5, 0), which flattened gives a heading of
    // (1, 0, 0). Measured from the guard's own place at (5, 0, 5), x would be negative instead.
    const vec3 facing = Named("Guard").transform().forward();
    EXPECT_NEAR(facing.x, 1, 1e-3f);
    EXPECT_NEAR(facing.y, 0, 1e-3f);
}

TEST_F(Scripting, AVolumeWithoutAColliderSaysSoOnce) {
    Load(R"({ "id": "Nothing", "components": [ { "type": "TriggerEvents" } ] })");
    // Several steps, so that a message repeated each frame would be counted more than once.
    Step(3);
    EXPECT_EQ(
        log.Count("TriggerEvents 'Nothing' has no collider on its object: nothing can enter it"),
        1u);
}

}  // namespace
