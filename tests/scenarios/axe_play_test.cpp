// The axe level played in process on the shipped content: the axe button and the axe in the hand
// come with the level (and only with it), the bot throws and calls the axe back through the
// button until the three raiders are down and wins once; with no input the raiders beat the ape,
// which fails the mission once, and nothing wins it afterwards.
#include <gtest/gtest.h>

#include <string>

#include "app/autoplay.h"
#include "game/combat/character_health.h"
#include "game/ui/ui_manager.h"
#include "game/weapons/throw_controller.h"
#include "platform/animation/animator.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "play_fixture.h"

namespace {

constexpr const char* kRaiders[] = {"Level13/Raiders/Raider1", "Level13/Raiders/Raider2",
                                    "Level13/Raiders/Raider3"};

class AxeLevel : public PlayWorld {
  protected:
    void SetUp() override { Time::SetTimeScale(1); }
    ThrowController& thrower() { return *player().GetComponent<ThrowController>(); }
    UIManager& ui() { return *UIManager::Instance(); }
    bool PlayUntilLogged(const std::string& line, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            Step();
            if (log.Contains(line)) return true;
        }
        return false;
    }
};

class AxeBot : public AxeLevel {
  protected:
    AxeBot() { world.AddSystem<AutoplayBot>(world); }
};

TEST_F(AxeLevel, TheAxeAndItsButtonComeWithTheAxeLevelOnly) {
    ASSERT_TRUE(StartLevel(0));
    EXPECT_FALSE(thrower().enabled());
    EXPECT_FALSE(ui().AxeButton->activeInHierarchy());
    thrower().AxeThrowButton();
    StepSeconds(1);
    EXPECT_FALSE(player().GetComponent<Animator>()->IsName("AxeThrow"));
}

TEST_F(AxeBot, ThrowsAndCallsTheAxeBackUntilTheRaidersAreDownAndWinsOnce) {
    ASSERT_TRUE(StartLevel(13));
    EXPECT_TRUE(thrower().enabled());
    EXPECT_TRUE(thrower().weapon->gameObject().activeInHierarchy()) << "the axe in the hand";
    EXPECT_TRUE(ui().AxeButton->activeInHierarchy());
    EXPECT_TRUE(ui().AxeBack->activeInHierarchy()) << "the button's throw face";
    EXPECT_TRUE(ui().BrakkaHealth->activeInHierarchy());

    bool thrown = false, recalled = false;
    for (int i = 0; i < 120 * 60 && !log.Contains("Level13 Activity Completed"); ++i) {
        Step();
        thrown |= !thrower().hasWeapon;
        recalled |= thrower().pulling;
    }
    ASSERT_TRUE(log.Contains("Level13 Activity Completed")) << "the bot did not win";
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(recalled);
    for (const char* path : kRaiders) {
        SCOPED_TRACE(path);
        SceneObject* raider = nullptr;
        world.ForEachObject([&](SceneObject& o) {
            if (o.path() == path) raider = &o;
        });
        ASSERT_TRUE(raider);
        EXPECT_TRUE(raider->GetComponent<CharacterHealth>()->IsDead);
    }
    StepSeconds(3);
    EXPECT_EQ(log.Count("Level13 Activity Completed"), 1u) << "one win, one reward";
    EXPECT_FALSE(log.Contains("Level13 Activity Failed"));
    EXPECT_TRUE(ui().MissionCompletePanel->activeInHierarchy());
}

TEST_F(AxeLevel, WithNoInputTheRaidersBeatTheApeAndTheMissionFailsForGood) {
    ASSERT_TRUE(StartLevel(13));
    ASSERT_TRUE(PlayUntilLogged("Level13 Activity Failed", 120)) << "the ape survived";
    EXPECT_FALSE(world.Find("Level13/Raiders")) << "the raiders leave with the failure";
    StepSeconds(20);
    EXPECT_EQ(log.Count("Level13 Activity Failed"), 1u);
    EXPECT_FALSE(log.Contains("Level13 Activity Completed"));
    EXPECT_TRUE(ui().MissionFailedPanel->activeInHierarchy());
}

}  // namespace
