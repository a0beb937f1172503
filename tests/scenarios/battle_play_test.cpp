// The battle levels played in process on the shipped content: the bot wins each by its own
// objective, a run with no input loses to the shells, and the city's towers complete the city
// level alone.
#include <gtest/gtest.h>

#include <string>

#include "app/autoplay.h"
#include "game/core/activity_manager.h"
#include "game/levels/building.h"
#include "game/levels/building_companions.h"
#include "game/levels/fighter_jet.h"
#include "game/levels/shells.h"
#include "game/levels/tank.h"
#include "game/levels/warship.h"
#include "game/ui/ui_manager.h"
#include "platform/core/time.h"
#include "platform/ui/widgets.h"
#include "play_fixture.h"
#include "run_binary.h"

namespace {

class Battle : public PlayWorld {
  protected:
    Battle() { ResetCounters(); }
    ~Battle() override { ResetCounters(); }
    static void ResetCounters() {
        // The counts live as long as the process; every case starts from a fresh program's.
        tankHit::Tanks = 7;
        fighterJet::Jets = 0;
        shiphit::ShipsDestroy = 0;
        TankBullet::PlayerDamge = 100;
        building::BuildingsHealth = 10;
        Time::SetTimeScale(1);
    }
    // Plays until `line` is logged or `seconds` of game time pass.
    bool PlayUntilLogged(const std::string& line, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            Step();
            if (log.Contains(line)) return true;
        }
        return false;
    }
    UIManager& ui() { return *UIManager::Instance(); }
};

class BattleBot : public Battle {
  protected:
    BattleBot() { world.AddSystem<AutoplayBot>(world); }
};

TEST_F(BattleBot, SmashesTheSevenTanksAndWinsTheTankLevel) {
    ASSERT_TRUE(StartLevel(1));
    Text* label = ActivityManager::Instance()->TanksText.get();
    ASSERT_TRUE(label && label->gameObject().activeInHierarchy()) << "the HUD shows the tanks left";
    EXPECT_EQ(label->text, "7");
    ASSERT_TRUE(PlayUntilLogged("Level1 Activity Completed", 300)) << "the bot did not win";
    for (int i = 1; i <= 7; ++i)
        EXPECT_TRUE(log.Contains("Tank 'Tank" + std::to_string(i) + "' destroyed")) << i;
    EXPECT_EQ(label->text, "0");
    EXPECT_EQ(tankHit::Tanks, 7) << "the count is ready for the next attempt";
    EXPECT_FALSE(log.Contains("Level1 Activity Failed"));
    StepSeconds(1);
    EXPECT_TRUE(ui().MissionCompletePanel->activeInHierarchy());
}

TEST_F(Battle, WithNoInputTheTanksShellTheApeDownAndTheMissionFails) {
    ASSERT_TRUE(StartLevel(1));
    Image* pool = ActivityManager::Instance()->BrakkaHealthImg.get();
    ASSERT_TRUE(pool);
    const float full = pool->fillAmount;
    ASSERT_TRUE(PlayUntilLogged("Level1 Activity Failed", 300)) << "the shells never wore it down";
    EXPECT_TRUE(log.Contains("The shells have worn the ape down"));
    EXPECT_NEAR(pool->fillAmount, full - 1.0f, 0.02f) << "a hundredth of the bar per shell";
    EXPECT_FLOAT_EQ(TankBullet::PlayerDamge, 100) << "refilled for the retry";
    EXPECT_EQ(tankHit::Tanks, 7) << "no tank was touched";
    StepSeconds(3);
    EXPECT_TRUE(ui().MissionFailedPanel->activeInHierarchy());
}

// Felling the whole city during a battle level does not win it.
TEST_F(Battle, TheTowersCountdownCompletesTheCityLevelAlone) {
    ASSERT_TRUE(StartLevel(1));
    std::vector<MissionRelay*> relays;
    world.FindAll(relays);
    ASSERT_EQ(relays.size(), 1u);
    relays[0]->CompleteLevel(0);
    StepSeconds(1);
    EXPECT_FALSE(log.Contains("Level1 Activity Completed"));
    EXPECT_TRUE(log.Contains("level 1 is won by its own objective"));
    EXPECT_FALSE(ui().MissionCompletePanel->activeInHierarchy());
}

}  // namespace
