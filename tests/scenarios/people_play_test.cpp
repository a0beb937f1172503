// The people levels on the shipped content: the bot rescues four people into the shelter and
// carries four to the bus through the touch controls; a player who does nothing loses each to
// its countdown; and a handler whose lists are short for four people fails validation.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/autoplay.h"
#include "game/character/character_controller.h"
#include "game/core/activity.h"
#include "game/levels/people_handlers.h"
#include "game/ui/fading.h"
#include "game/ui/ui_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/transform.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_input.h"
#include "play_fixture.h"
#include "run_binary.h"

namespace {

// These tests play the people levels frame by frame in process and judge them by log lines,
// component state and which HUD objects are active. The bot is a system added to the world, so the
// same stepping loops serve a played level and, without it, an idle one. A test first starts its
// level, because the player, the handlers and the HUD are looked up in the loaded scene. The
// validation test needs no world: it writes a small content folder and runs the executable on it.
class People : public PlayWorld {
  protected:
    // An object that is not found counts as hidden, and an inactive parent hides its children too.
    bool Shown(const std::string& path) {
        SceneObject* o = world.Find(path);
        return o && o->activeInHierarchy();
    }
    Animator& Ape() { return *player().GetComponent<Animator>(); }
};

class PeopleBot : public People {
  protected:
    // Added in the constructor, so the bot is already in the world when the test body loads its
    // level.
    PeopleBot() { world.AddSystem<AutoplayBot>(world); }
};

TEST_F(PeopleBot, RescuesFourPeopleIntoTheShelter) {
    ASSERT_TRUE(StartLevel(6));
    auto* rescue = world.Find("Level6")->GetComponent<Level6Handler>();
    ASSERT_NE(rescue, nullptr);
    bool carried = false, offered = false;
    // The cap is 150 * 60 = 9000 frames, the same 150 seconds after which an idle player is
    // expected to have lost this level; a win ends the loop early.
    for (int i = 0; i < 150 * 60 && !log.Contains("Level6 Activity Completed"); ++i) {
        Step();
        // Both flags latch with |= because the states come and go: Holding, for one, must be false
        // again at the end.
        carried |= Ape().GetBool("Holding");
        offered |= Shown("HUD/ActionButton");
    }
    ASSERT_TRUE(log.Contains("Level6 Activity Completed"));
    EXPECT_TRUE(carried && offered);
    EXPECT_EQ(rescue->CurrentIdle, 4);
    EXPECT_EQ(rescue->peopleIndex, 4);
    EXPECT_EQ(rescue->CurrentLocation, 4) << "markers 1 to 3 shown after marker 0, no further";
    EXPECT_FALSE(Ape().GetBool("Holding"));
    // Everyone stands at the shelter, idle.
    const Transform& spot = world.Find("Level6/Shelter/Spot")->transform();
    for (const Ref<Animator>& person : rescue->NPcAni) {
        EXPECT_EQ(person->transform().parent(), &spot);
        EXPECT_TRUE(person->GetBool("Idle"));
    }
    EXPECT_FALSE(Shown("HUD/Countdown"));
    StepSeconds(1);
    EXPECT_TRUE(UIManager::Instance()->MissionCompletePanel->activeInHierarchy());
    EXPECT_FALSE(log.Contains("Level6 Activity Failed"));
    EXPECT_FALSE(log.Contains("skipped")) << "the shipped lists cover every index reached";
}

TEST_F(PeopleBot, CarriesFourPeopleToTheBusOnTheShoulderAtWalkingPace) {
    ASSERT_TRUE(StartLevel(8));
    const Transform& seat = *UIManager::Instance()->SitPoint;
    auto* carry = world.Find("Level8")->GetComponent<Levl8Handler>();
    ASSERT_NE(carry, nullptr);
    // A copy of the handles, taken before play, so the checks below follow the same four people
    // whatever happens to the handler's own list. They are expected to read as null once their
    // person is on the bus, hence the null test in the loop.
    const std::vector<Ref<SceneObject>> people = carry->peoples;
    int seated = 0;  // frames with someone on the shoulder, sitting (the pick-up button's doing)
    bool ran = false;
    float slowest = 100;
    for (int i = 0; i < 240 * 60 && !log.Contains("Level8 Activity Completed"); ++i) {
        Step();
        // Frames 0 to 180 are left out, so a run button still showing in the first three seconds
        // does not count.
        ran |= Shown("HUD/Controls/RunButton") && i > 3 * 60;
        for (const Ref<SceneObject>& p : people)
            if (p && p->transform().parent() == &seat &&
                p->GetComponent<Animator>()->GetBool("Sit"))
                ++seated;
        // Keeps the minimum over the run. Ending at exactly 2 means the walking speed dropped to 2
        // at some frame and never went below it.
        slowest =
            std::min(slowest, player().GetComponent<CharacterController>()->m_WalkMovementSpeed);
    }
    ASSERT_TRUE(log.Contains("Level8 Activity Completed"));
    EXPECT_GT(seated, 0);
    EXPECT_FALSE(ran) << "the run button stays hidden while the ape carries";
    EXPECT_EQ(slowest, 2);
    for (const Ref<SceneObject>& p : people) EXPECT_EQ(p.get(), nullptr) << "all on the bus";
    EXPECT_FALSE(Shown("HUD/Controls/PickButton"));
    EXPECT_FALSE(log.Contains("Level8 Activity Failed"));
    EXPECT_FALSE(log.Contains("skipped"));
    // The last drop-off's black-out is over before the panel opens: its next button is on top
    // from the panel's first frame.
    EXPECT_TRUE(Fading::Instance()->Covering());
    ASSERT_TRUE(UIManager::Instance()->NextLevelBtn);
    SceneObject* next = &UIManager::Instance()->NextLevelBtn->gameObject();
    // Cover is checked before each step, so a single uncovered frame ahead of the button fails the
    // test; the wait is capped at 180 frames.
    for (int i = 0; i < 3 * 60 && !next->activeInHierarchy(); ++i) {
        EXPECT_TRUE(Fading::Instance()->Covering()) << "the panel waits only for the fade";
        Step();
    }
    ASSERT_TRUE(next->activeInHierarchy());
    vec2 at;
    ASSERT_TRUE(ScreenCenterOf(*next, at));
    // Being active is not enough: a touch at the button's centre must reach the button itself and
    // not something drawn over it.
    EXPECT_EQ(UiInput::Current()->ReceiverAt(at), next);
}

TEST_F(People, StandingStillLosesEachLevelToItsCountdown) {
    struct Case {
        int level;
        float seconds;
    };
    for (const Case c : {Case{6, 150}, Case{8, 240}}) {
        SCOPED_TRACE(c.level);
        ASSERT_TRUE(StartLevel(c.level));
        // The level number is part of the line, so the first case's failure, still in the log,
        // cannot satisfy the second.
        const std::string failed = "Level" + std::to_string(c.level) + " Activity Failed";
        // StartLevel has already played about 1.5 seconds past the start line. For level 6 the
        // first check therefore falls near 147 + 1.5 = 148.5 seconds and the second near 152.5, on
        // either side of the 150-second limit.
        StepSeconds(c.seconds - 3);
        EXPECT_TRUE(Shown("HUD/Countdown"));
        EXPECT_FALSE(log.Contains(failed));
        StepSeconds(4);
        EXPECT_TRUE(log.Contains(failed));
        EXPECT_TRUE(UIManager::Instance()->MissionFailedPanel->activeInHierarchy());
    }
}

TEST(PeopleValidate, AHandlerWithTooFewPickUpVolumesFailsNamingFileAndField) {
    TempDir content;
    auto write = [&](const std::string& name, const std::string& text) {
        content.Write(name, text);
    };
    write(
        "build.json",
        R"({"scenes": [{"name": "Gameplay", "path": "scenes/gameplay.json"}], "layers": ["Default"]})");
    // The four people take indexes 0 to 3, so the handler's object is /objects/4 in the expected
    // message. Its three volumes for four people are the "got 3".
    write("scenes/gameplay.json", R"({"name": "Gameplay", "objects": [
        {"id": "P1"}, {"id": "P2"}, {"id": "P3"}, {"id": "P4"},
        {"id": "Level8", "components": [{"type": "Levl8Handler",
            "peoples": ["#P1", "#P2", "#P3", "#P4"], "PickUpTrigger": ["#P1", "#P2", "#P3"]}]}]})");
    RunResult r = RunBrakka({"validate", content.path()});
    // An executable that could not be started also gives a non-zero code (-1), so the message
    // check is what proves the validation failed.
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(
        r.Contains("scenes/gameplay.json: /objects/4/components/0/PickUpTrigger: expected "
                   "at least 4 pick-up volumes, one per person, got 3"))
        << r.output;
}

}  // namespace
