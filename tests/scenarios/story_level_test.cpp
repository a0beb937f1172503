// The story level on the shipped content: the bot walks to the harbourmaster, talks through the
// action button, reads the conversation with its speaker in focus and reaches the lighthouse; a
// player who dawdles after the talk loses it to the countdown.
#include <gtest/gtest.h>

#include "app/autoplay.h"
#include "game/camera/camera_manager.h"
#include "game/character/controller_input_manager.h"
#include "game/character/humanoid_behavior.h"
#include "game/core/activity_manager.h"
#include "game/core/timer.h"
#include "game/scripting/dialogue.h"
#include "game/scripting/path_manager.h"
#include "game/scripting/trigger_events.h"
#include "game/ui/ui_manager.h"
#include "platform/camera/camera_brain.h"
#include "platform/core/time.h"
#include "platform/input/touch_controls.h"
#include "platform/ui/ui.h"
#include "play_fixture.h"

namespace {

class Story : public PlayWorld {
  protected:
    SceneObject* Find(const std::string& path) { return world.Find(path); }
    bool Shown(const std::string& path) {
        SceneObject* o = Find(path);
        return o && o->activeInHierarchy();
    }
    void TapUi(const std::string& path) {
        SceneObject* o = Find(path);
        ASSERT_NE(o, nullptr) << path;
        vec2 p;
        ASSERT_TRUE(ScreenCenterOf(*o, p));
        UiInput::Current()->PointerDown(p);
        UiInput::Current()->PointerUp(p);
        Step();
    }
};

class StoryBot : public Story {
  protected:
    StoryBot() { world.AddSystem<AutoplayBot>(world); }
};

TEST_F(StoryBot, TalksToTheHarbourmasterAndReachesTheLighthouse) {
    ASSERT_TRUE(StartLevel(5));
    auto* human = Find("Level5/Harbourmaster")->GetComponent<HumanoidBehavior>();
    ASSERT_NE(human, nullptr);
    CameraBrain* brain = CameraManager::Instance()->CameraBrain.get();
    ASSERT_NE(brain, nullptr);
    auto& input = *player().GetComponent<ControllerInputManager>();
    std::set<std::string> actions, rigs;
    bool talkedWithoutControls = false, countdown = false;
    for (int i = 0; i < 120 * 60 && !log.Contains("Level5 Activity Completed"); ++i) {
        Step();
        actions.insert(human->ActionPerforming);
        if (VirtualCamera* live = brain->ActiveVirtualCamera())
            rigs.insert(live->gameObject().name);
        if (DialogueManager::Instance()->isDialoging && !input.CanControl)
            talkedWithoutControls = true;
        countdown |= Shown("HUD/Countdown");
    }
    ASSERT_TRUE(log.Contains("Level5 Activity Completed"));
    EXPECT_TRUE(Shown("Level5/Welcome")) << "the monster's arrival never came to its end";
    EXPECT_TRUE(talkedWithoutControls);
    EXPECT_TRUE(rigs.count("TalkCamera")) << "the speaker was never in focus";
    EXPECT_TRUE(actions.count("Wave") && actions.count("Point"));
    EXPECT_EQ(human->ActionPerforming, "None") << "back to the default action after the talk";
    EXPECT_TRUE(countdown);
    EXPECT_FALSE(Shown("HUD/Countdown"));
    EXPECT_FALSE(Shown("Level5/TalkCamera"));
    StepSeconds(1);
    EXPECT_TRUE(UIManager::Instance()->MissionCompletePanel->activeInHierarchy());
    EXPECT_FALSE(log.Contains("Level5 Activity Failed"));
}

TEST_F(Story, TheTalkNeedsTheActionButtonAndDawdlingAfterItLosesToTheTide) {
    ASSERT_TRUE(StartLevel(5));
    // The monster's arrival plays first; the player skips it.
    ASSERT_TRUE(Shown("Level5/Arrival/Cutscene"));
    ASSERT_TRUE(SkipToControl());
    EXPECT_FALSE(Shown("Level5/Arrival/Cutscene"));
    StepSeconds(1);  // the welcome hint comes a moment after the cutscene
    EXPECT_FALSE(Shown("HUD/ActionButton"));
    // The lighthouse before the talk only says where to go.
    PlacePlayer({-118, 0, 120}, 0);
    EXPECT_EQ(world.Find("HUD/HintPanel/HintText")->GetComponent<Text>()->text,
              "The harbourmaster has something to tell you first");
    PlacePlayer({60, 0, 110}, 0);  // into the talk spot before the harbourmaster
    ASSERT_TRUE(Shown("HUD/ActionButton"));
    TapUi("HUD/ActionButton");
    DialogueManager& talk = *DialogueManager::Instance();
    ASSERT_TRUE(talk.isDialoging);
    EXPECT_FALSE(Shown("HUD/ActionButton"));
    // Next taps during typing cut each sentence short; the fourth ends the talk.
    for (int i = 0; i < 4 && talk.isDialoging; ++i) {
        Step(3);
        TapUi("HUD/DialogueBox/NextButton");
    }
    EXPECT_FALSE(talk.isDialoging);
    EXPECT_TRUE(player().GetComponent<ControllerInputManager>()->CanControl);
    EXPECT_NE(Find("Level5/Goal")->GetComponent<TriggerEvents>()->OnEnterConditionalEvents.get(),
              nullptr)
        << "the talk plugs the lighthouse's completion in";
    // The guidance ribbon runs from the ape to the lighthouse.
    ASSERT_NE(PathManager::Instance(), nullptr);
    const std::vector<vec3>& route = PathManager::Instance()->corners;
    ASSERT_GE(route.size(), 2u);
    EXPECT_LT(glm::distance(vec3(route.back().x, 0, route.back().z), vec3(-118, 0, 120)), 2.0f);
    StepSeconds(30);
    EXPECT_TRUE(Shown("HUD/Countdown"));
    EXPECT_FALSE(log.Contains("Level5 Activity Failed"));
    StepSeconds(31);
    EXPECT_TRUE(log.Contains("Level5 Activity Failed"));
    EXPECT_TRUE(UIManager::Instance()->MissionFailedPanel->activeInHierarchy());
    EXPECT_FALSE(Shown("HUD/Countdown"));
}

// The bot as a thumb that can be lifted: it plays while `playing`, and lifting it lets go of the
// stick and the buttons, as a player who puts the phone down.
class LiftableBot : public EngineSystem {
  public:
    explicit LiftableBot(World& world) : bot_(world) {}
    void SampleInput() override {
        if (playing) bot_.SampleInput();
    }
    void Lift(TouchControls& in) {
        playing = false;
        in.SetAxis("Horizontal", 0);
        in.SetAxis("Vertical", 0);
        for (std::string_view b : TouchControls::kButtons) in.ReleaseButton(b);
    }
    bool playing = true;

  private:
    AutoplayBot bot_;
};

// How the tide's failure comes: the clock runs out, or the level is failed another way while it
// runs (the debug overlay's fail). Either way the level fails once and the clock stops and goes.
enum class TideEnd { RunsOut, FailedOtherwise };

class TideClock : public Story, public ::testing::WithParamInterface<TideEnd> {};

TEST_P(TideClock, StartsWithTheTalkCountsDownAndFailsTheLevelOnce) {
    auto& thumb = world.AddSystem<LiftableBot>(world);
    ASSERT_TRUE(StartLevel(5));
    Timer* tide = Find("Level5/Tide")->GetComponent<Timer>();
    ASSERT_NE(tide, nullptr);
    DialogueManager& talk = *DialogueManager::Instance();
    // The bot walks to the harbourmaster and talks; until the talk is over there is no clock.
    bool talked = false;
    for (int i = 0; i < 90 * 60 && !(talked && !talk.isDialoging); ++i) {
        ASSERT_FALSE(tide->timerIsRunning) << "the tide runs before the talk, frame " << i;
        ASSERT_FALSE(Shown("HUD/Countdown")) << "frame " << i;
        Step();
        talked |= talk.isDialoging;
    }
    ASSERT_TRUE(talked && !talk.isDialoging) << "the bot never finished the talk";
    thumb.Lift(input());
    Step();
    ASSERT_TRUE(tide->timerIsRunning);
    ASSERT_TRUE(Shown("HUD/Countdown"));
    const Text& label = *Find("HUD/Countdown/TimeText")->GetComponent<Text>();
    EXPECT_EQ(label.text, "01:00");
    StepSeconds(10.5f);
    EXPECT_EQ(label.text, "00:50");
    EXPECT_FALSE(log.Contains("Level5 Activity Failed"));

    if (GetParam() == TideEnd::RunsOut) {
        StepSeconds(48);
        EXPECT_FALSE(log.Contains("Level5 Activity Failed")) << "with " << label.text << " left";
        StepSeconds(2);
    } else {
        ActivityManager::Instance()->CurrentActivityFailed();  // the developer path, on purpose
        Step();
    }
    ASSERT_EQ(log.Count("Level5 Activity Failed"), 1u);
    EXPECT_FALSE(tide->timerIsRunning) << "the failure stops the tide";
    EXPECT_FALSE(Shown("HUD/Countdown"));
    StepSeconds(1);
    EXPECT_TRUE(UIManager::Instance()->MissionFailedPanel->activeInHierarchy());
    StepSeconds(65);  // past where a clock left running would run out
    EXPECT_EQ(log.Count("Level5 Activity Failed"), 1u);
    EXPECT_EQ(log.Count("Time has run out!"), GetParam() == TideEnd::RunsOut ? 1u : 0u);
    EXPECT_FALSE(log.Contains("Level5 Activity Completed"));
}
INSTANTIATE_TEST_SUITE_P(Ends, TideClock,
                         ::testing::Values(TideEnd::RunsOut, TideEnd::FailedOtherwise),
                         [](const auto& info) {
                             return info.param == TideEnd::RunsOut ? "RunsOut" : "FailedOtherwise";
                         });

}  // namespace
