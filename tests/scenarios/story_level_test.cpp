// The story level on the shipped content: the bot walks to the harbourmaster, talks through the
// action button, reads the conversation with its speaker in focus and reaches the lighthouse; a
// player who dawdles after the talk loses it to the countdown.
#include <gtest/gtest.h>

#include "app/autoplay.h"
#include "game/camera/camera_manager.h"
#include "game/character/controller_input_manager.h"
#include "game/character/humanoid_behavior.h"
#include "game/scripting/dialogue.h"
#include "game/scripting/path_manager.h"
#include "game/scripting/trigger_events.h"
#include "game/ui/ui_manager.h"
#include "platform/camera/camera_brain.h"
#include "platform/core/time.h"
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

}  // namespace
