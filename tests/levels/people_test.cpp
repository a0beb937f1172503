// The people levels on a small scene: the rescue's drop-offs and when they win, the carried
// person seated on the ape, the fourth placement winning at once, and scene data whose lists
// are too short for four people.
#include <gtest/gtest.h>

#include <string>

#include "game/character/character_controller.h"
#include "game/core/activity.h"
#include "game/core/activity_manager.h"
#include "game/levels/people_handlers.h"
#include "platform/animation/animator.h"
#include "platform/core/transform.h"
#include "support/test_world.h"

namespace {

// `count` copies of `entry` with %d replaced by 1, 2, ...
std::string Repeat(const std::string& entry, int count) {
    std::string out;
    for (int i = 1; i <= count; ++i) {
        // Each pass starts from a fresh copy of the entry, so the marks are still there for the
        // next number. The inner loop searches from the start until no mark is left, which lets an
        // entry use the number twice: Person3 gets both its id and x = 3 from one entry.
        std::string e = entry;
        for (size_t at; (at = e.find("%d")) != std::string::npos;)
            e.replace(at, 2, std::to_string(i));
        // The comma goes in front of an entry, and only once something is in the list, so the
        // result has no leading or trailing comma for the JSON reader to reject. A count of 0
        // gives an empty string.
        out += (out.empty() ? "" : ", ") + e;
    }
    return out;
}

// The ape with its hand and shoulder points, the managers and the mission, four people, and the
// level's handler (`handler` is the component entry).
std::string Scene(const std::string& handler) {
    // The scene holds five markers and five triggers but four people, and the handlers list four
    // of each by default, so the fifth marker and trigger stay outside the lists. The handler is
    // the only component of Level, which is why the load errors below name /components/0.
    return R"({"name": "Gameplay", "objects": [
      {"id": "GameManager", "components": [{"type": "GameManager", "Player": "#Ape:Animator"}]},
      {"id": "ActivityManager", "components": [{"type": "ActivityManager",
          "Activity": [{"LevelIndex": 0, "m_Activity": "#Mission:Activity"}]}]},
      {"id": "Mission", "components": [{"type": "Activity"}]},
      {"id": "Ape", "position": [0, 0, 5], "components": [{"type": "Animator"}], "children": [
          {"id": "Hand", "position": [0, 3, 1]}, {"id": "Shoulder", "position": [1, 5, 0]}]},
      {"id": "HUD", "components": [{"type": "UIManager", "NPCPoint": "#Ape/Hand",
          "SitPoint": "#Ape/Shoulder"}]},
      {"id": "Drop", "position": [20, 0, 20]},
      {"id": "Placement", "active": false},
      {"id": "PickButton", "active": false},
      )" +
           Repeat(R"({"id": "Person%d", "position": [%d, 0, 0], "components": [{"type": "Animator",
          "controller": "animation/people.controller.json"}]})",
                  4) +
           ", " + Repeat(R"({"id": "Marker%d", "active": false})", 5) + ", " +
           Repeat(R"({"id": "Trigger%d", "active": false})", 5) +
           R"(, {"id": "Level", "components": [)" + handler + "]}]}";
}

// The counts set how long each list is, not how many objects the scene has: Rescue(3, 4) names
// Person1 to Person3 while Person4 still stands in the scene. The odd spellings are the field
// names the component is loaded by, so they must match it.
std::string Rescue(int people = 4, int markers = 4) {
    return R"({"type": "Level6Handler", "DropLocation": "#Drop", "NPcAni": [)" +
           Repeat(R"("#Person%d:Animator")", people) + R"(], "PickUpLoaction": [)" +
           Repeat(R"("#Marker%d")", markers) + "]}";
}

// This handler lists its people as objects, where the rescue lists their Animators. The counts
// work as in Rescue.
std::string CarryPeople(int people = 4, int triggers = 4) {
    return R"({"type": "Levl8Handler", "PlacmentPoint": "#Placement", "PickButton": "#PickButton",
        "peoples": [)" +
           Repeat(R"("#Person%d")", people) + R"(], "PickUpTrigger": [)" +
           Repeat(R"("#Trigger%d")", triggers) + "]}";
}

class PeopleTest : public TestWorld {
  protected:
    template <class Handler>
    Handler& Load(const std::string& handler) {
        const LoadResult r = LoadSceneString(Scene(handler));
        // EXPECT is used because gtest's ASSERT macros return without a value, which a function
        // returning a reference does not allow.
        EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        Step();
        SceneObject* mission = Find("Mission");
        // The running activity is set by hand to Mission, so that a win is logged under that name,
        // the text Won() looks for. It comes after the first step, once the managers have started.
        ActivityManager::Instance()->currentActivity =
            Ref<Activity>(mission->GetComponent<Activity>());
        return *Find("Level")->GetComponent<Handler>();
    }
    // Found whether shown or not (a lookup by path sees active objects only).
    SceneObject* Find(const std::string& name) {
        // The first object with the name is kept, so scene names have to be unique. Null means the
        // object does not exist at all, not that it is hidden; the placement test relies on this.
        SceneObject* found = nullptr;
        world.ForEachObject([&](SceneObject& o) {
            if (!found && o.name == name) found = &o;
        });
        return found;
    }
    bool Won() { return log.Has("Mission Activity Completed"); }
};

TEST_F(PeopleTest, TheRescueIsWonTwoSecondsAfterTheFirstDropOffOnceFourPeopleStandIdle) {
    Level6Handler& h = Load<Level6Handler>(Rescue());
    SceneObject* ape = Find("Ape");
    // Each pick-up: the person into the ape's hand; each drop-off: onto the drop point.
    for (int i = 1; i <= 3; ++i) {
        SceneObject* person = Find("Person" + std::to_string(i));
        // Parenting to the hand also moves the person there: the ape stands at y 0 and the hand is
        // 3 above it, hence the height checked below.
        h.peoples(&person->transform());
        EXPECT_EQ(person->transform().parent(), &Find("Hand")->transform());
        EXPECT_NEAR(person->transform().position().y, 3, 1e-4f);
        h.Holding(true);
        EXPECT_TRUE(ape->GetComponent<Animator>()->GetBool("Holding"));
        // This comes before the drop-off, while the handler's index still points at the person in
        // hand. The drop-off moves the index on, so the other order would set the next person
        // idle.
        h.idle();
        EXPECT_TRUE(person->GetComponent<Animator>()->GetBool("Idle"));
        h.DropLoction();
        h.Holding(false);
        EXPECT_EQ(person->transform().parent(), &Find("Drop")->transform());
        EXPECT_NEAR(person->transform().position().x, 20, 1e-4f);
        h.PickUpLocation();
        // The first round shows Marker2 and the third Marker4, the last one listed.
        EXPECT_TRUE(Find("Marker" + std::to_string(i + 1))->activeSelf()) << "shown one by one";
    }
    // Drop-offs while fewer than four stand idle never win, however many people were put down.
    h.DropLoction();
    // Three seconds is longer than the two-second win delay, so a win started by the fourth
    // drop-off would have shown by now. Only three people are idle at this point.
    StepSeconds(3);
    EXPECT_FALSE(Won());
    EXPECT_EQ(h.peopleIndex, 4);

    h.idle();
    EXPECT_EQ(h.CurrentIdle, 4);
    StepSeconds(3);
    EXPECT_FALSE(Won()) << "idling alone does not win";
    h.DropLoction();  // a fifth drop-off: no fifth person to put down, logged once, and it wins
    // Entries are counted from 0, so entry 4 is the fifth. The missing person is skipped, yet the
    // same call still starts the win.
    EXPECT_TRUE(log.Has("Level6Handler on 'Level': NPcAni has no entry 4 (4 listed); skipped"));
    // The two waits bracket the delay: nothing at 1.9 s, won by 2.1 s.
    StepSeconds(1.9f);
    EXPECT_FALSE(Won());
    StepSeconds(0.2f);
    EXPECT_TRUE(Won());
}

TEST_F(PeopleTest, TheFourthRescueDropOffWinsWhenEveryPickUpSetItsPersonIdle) {
    // The shipped order: pick-up (idle) then drop-off, four times.
    Level6Handler& h = Load<Level6Handler>(Rescue());
    for (int i = 0; i < 4; ++i) {
        // With idle first, the fourth round raises the idle count to 4 before its drop-off looks
        // at it, so that drop-off starts the win. Dropping first would find only 3 idle.
        h.idle();
        h.DropLoction();
    }
    StepSeconds(2.1f);
    EXPECT_TRUE(Won());
}

TEST_F(PeopleTest, APickedUpPersonSitsOnTheApeTwoSecondsLaterAndThePlacementPointComesUp) {
    Levl8Handler& h = Load<Levl8Handler>(CarryPeople());
    SceneObject* person = Find("Person1");
    // Both objects start inactive in the scene. They are switched on here so that finding them off
    // after the pick-up shows that the handler hid them.
    Find("Trigger1")->SetActive(true);
    Find("PickButton")->SetActive(true);
    h.PickUpPeoples();
    EXPECT_TRUE(Find("Ape")->GetComponent<Animator>()->GetTrigger("Pick"));
    EXPECT_FALSE(Find("Trigger1")->activeSelf());
    EXPECT_FALSE(Find("PickButton")->activeSelf());
    // The person is hidden for the two seconds between the pick-up and the seat on the shoulder,
    // while the placement point is offered straight away.
    EXPECT_FALSE(person->activeSelf());
    EXPECT_TRUE(Find("Placement")->activeSelf());
    StepSeconds(1.9f);
    EXPECT_FALSE(person->activeSelf());
    StepSeconds(0.2f);
    EXPECT_TRUE(log.Has("siting"));
    EXPECT_TRUE(person->activeSelf());
    EXPECT_TRUE(person->GetComponent<Animator>()->GetBool("Sit"));
    // The seat is the HUD's SitPoint, the shoulder 5 above the ape's feet, and not the hand used
    // by the rescue.
    EXPECT_EQ(person->transform().parent(), &Find("Shoulder")->transform());
    EXPECT_NEAR(person->transform().position().y, 5, 1e-4f);
}

TEST_F(PeopleTest, TheFourthPlacementWinsAtOnceAndEachEarlierOneOffersTheNextPerson) {
    Levl8Handler& h = Load<Levl8Handler>(CarryPeople());
    for (int i = 1; i <= 3; ++i) {
        h.PlacementPoint();
        // The removal shows after a frame, so the step has to come before the lookup.
        Step();
        EXPECT_EQ(Find("Person" + std::to_string(i)), nullptr) << "the placed person is gone";
        EXPECT_TRUE(Find("Trigger" + std::to_string(i + 1))->activeSelf());
        EXPECT_FALSE(Won());
    }
    h.PlacementPoint();
    // No step runs between the call and this check; a win that waited even one frame would fail
    // it.
    EXPECT_TRUE(Won()) << "no delay";
    // Four pick-up volumes are enough: after the win there is nobody left to offer, no report.
    EXPECT_FALSE(log.Has("PickUpTrigger has no entry"));
}

TEST_F(PeopleTest, ListsTooShortForFourPeopleAreLocatedLoadErrors) {
    struct Case {
        std::string handler, field;
    };
    // Each case shortens one list and leaves the other at four, so the first error can only be
    // about the field named beside it.
    const Case cases[] = {
        {Rescue(3, 4), "/NPcAni"},
        {Rescue(4, 2), "/PickUpLoaction"},
        {CarryPeople(3, 4), "/peoples"},
        {CarryPeople(4, 3), "/PickUpTrigger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const LoadResult r = LoadSceneString(Scene(c.handler));
        // This has to stop the test when the load succeeds, since the error list read below would
        // then be empty.
        ASSERT_FALSE(r.ok);
        EXPECT_NE(r.errors[0].find("content/scenes/test.json"), std::string::npos) << r.errors[0];
        EXPECT_NE(r.errors[0].find("/components/0" + c.field), std::string::npos) << r.errors[0];
        EXPECT_NE(r.errors[0].find("expected at least 4"), std::string::npos) << r.errors[0];
    }
}

TEST_F(PeopleTest, CarryingPeopleKeepsTheStickAndTheActionButtonAndSlowsTheApe) {
    // This test needs its own scene, because the shared one has no CharacterController and no
    // controls. The controls are listed as Run, Stick, Jump, Action; entries 1 and 3 are the ones
    // that stay.
    const LoadResult r = LoadSceneString(R"({"name": "T", "objects": [
      {"id": "GameManager", "components": [{"type": "GameManager", "Player": "#Ape:Animator"}]},
      {"id": "Ape", "components": [{"type": "Animator"},
          {"type": "CharacterController", "m_WalkMovementSpeed": 6}]},
      {"id": "HUD", "components": [{"type": "UIManager",
          "Controls": ["#Run", "#Stick", "#Jump", "#Action"]}]},
      {"id": "Run"}, {"id": "Stick"}, {"id": "Jump"}, {"id": "Action"},
      {"id": "Level", "components": [)" + CarryPeople() +
                                         R"(]},
      {"id": "Placement"}, {"id": "PickButton"},
      )" + Repeat(R"({"id": "Person%d"})", 4) +
                                         ", " + Repeat(R"({"id": "Trigger%d"})", 4) + "]}");
    ASSERT_TRUE(r.ok) << r.errors.front();
    StepSeconds(1.1f);
    EXPECT_TRUE(Find("Run")->activeSelf());
    // The controls go between 1.1 s and 1.3 s after loading. The speed is read at 3.4 s, by when
    // it has dropped from 6 to 2.
    StepSeconds(0.2f);
    EXPECT_FALSE(Find("Run")->activeSelf());
    EXPECT_FALSE(Find("Jump")->activeSelf());
    EXPECT_TRUE(Find("Stick")->activeSelf());
    EXPECT_TRUE(Find("Action")->activeSelf());
    StepSeconds(2.1f);
    EXPECT_EQ(Find("Ape")->GetComponent<CharacterController>()->m_WalkMovementSpeed, 2);
}

}  // namespace
