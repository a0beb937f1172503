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
#include "platform/animation/animator.h"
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

TEST_F(BattleBot, JumpsAtTheJetsAsTheyDiveAndBringsDownAllSix) {
    ASSERT_TRUE(StartLevel(2));
    SceneObject* swat = world.Find("HUD/Controls/SwatButton");
    ASSERT_TRUE(swat && swat->activeInHierarchy()) << "the swat button is offered in the jet level";
    ASSERT_TRUE(PlayUntilLogged("Level2 Activity Completed", 300)) << "the bot did not win";
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(log.Contains("Jet 'Jet" + std::to_string(i) + "' is going down")) << i;
    EXPECT_TRUE(log.Contains("Every jet is down"));
    EXPECT_EQ(fighterJet::Jets, 0);
    EXPECT_FALSE(log.Contains("collapsed")) << "the city stands: the jets were the objective";
}

TEST_F(BattleBot, BlastsTheBombAndBreaksTheRestOfTheWarships) {
    ASSERT_TRUE(StartLevel(3));
    StepSeconds(0.6f);  // this level's start events come 2 s after it starts
    ASSERT_NE(world.Find("HUD/Controls/BlastButton"), nullptr) << "the blast button is offered";
    ASSERT_TRUE(PlayUntilLogged("Level3 Activity Completed", 300)) << "the bot did not win";
    // The bomb lies between the fifth and sixth ships: its blast breaks both.
    EXPECT_TRUE(log.Contains("Warship 'Ship6' broken, 1 broken") ||
                log.Contains("Warship 'Ship5' broken, 1 broken"));
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(log.Contains("Warship 'Ship" + std::to_string(i) + "' broken")) << i;
    EXPECT_EQ(world.Find("HUD/Controls/BlastButton"), nullptr) << "one bomb, one blast";
    EXPECT_FLOAT_EQ(TankBullet::PlayerDamge, 100) << "sinking the fleet heals the ape";
}

// An ape parked beside a warship is shelled by both its guns, each shell bursting on it, and
// loses the level to them before the clock runs out.
TEST_F(Battle, AnApeParkedBesideAWarshipIsShelledDownBeforeTheClock) {
    ASSERT_TRUE(StartLevel(3));
    StepSeconds(2.5f);  // the fleet sails in 2 s after the start
    SceneObject* ship = world.Find("Level3/Warships/Ship3");
    ASSERT_TRUE(ship);
    const vec3 at = ship->transform().position();
    PlacePlayer({at.x + 6.5f, 0, at.z}, -90);  // beside the hull, facing it
    Image* bar = ActivityManager::Instance()->BrakkaHealthImg.get();
    ASSERT_TRUE(bar);
    const float full = bar->fillAmount;
    bool burst = false;
    for (int i = 0; i < 7 * 60; ++i) {
        Step();
        world.ForEachObject(
            [&](SceneObject& o) { burst |= o.name == "Burst" && o.activeInHierarchy(); });
    }
    EXPECT_TRUE(burst) << "a shell bursts where it strikes";
    EXPECT_LE(TankBullet::PlayerDamge, 100 - 4) << "two guns, a shell each every 3 s";
    EXPECT_LT(bar->fillAmount, full);
    ASSERT_TRUE(PlayUntilLogged("Level3 Activity Failed", 175)) << "the shells never wore it down";
    EXPECT_TRUE(log.Contains("The shells have worn the ape down"));
    EXPECT_FALSE(log.Contains("Time has run out!")) << "the shells, not the clock";
}

// The road of one punch near a tank: the tank smash, and the tank goes up.
TEST_F(Battle, NearATankThePunchIsTheTankSmash) {
    ASSERT_TRUE(StartLevel(1));
    SceneObject* t = world.Find("Level1/Tanks/Tank1");
    ASSERT_TRUE(t);
    const vec3 at = t->transform().position();
    PlacePlayer({at.x + 4.5f, 0, at.z}, -90);  // facing the tank's flank
    Animator& ape = *player().GetComponent<Animator>();
    Tap("Attack");
    bool smash = false;
    for (int i = 0; i < 120 && !log.Contains("Tank 'Tank1' destroyed"); ++i) {
        smash |= ape.IsName("Attack3") || ape.GetNextStateName() == "Attack3";
        Step();
    }
    EXPECT_TRUE(smash);
    EXPECT_TRUE(log.Contains("Tank 'Tank1' destroyed, 6 left"));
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
    // Behind the failed panel the guns are silent: the refilled pool is never worn down again.
    StepSeconds(150);
    EXPECT_EQ(log.Count("Level1 Activity Failed"), 1u);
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

// The same through the executable: each battle level is won by the bot and the tank level is lost
// without input. The bot wins each within 100 s of game time and the shells take about 130 s, so
// shorter runs than the 600 s a player's check would use say the same.
TEST(BattleBinary, TheBotWinsEachBattleLevelAndNoInputLosesTheTankLevel) {
    for (int level = 1; level <= 3; ++level) {
        TempDir data;
        RunResult r = RunBrakka({"--headless", "--level", std::to_string(level), "--autoplay",
                                 "--seconds", "150", "--data-dir", data.path()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(r.Contains("Level" + std::to_string(level) + " Activity Completed"))
            << r.output;
    }
    TempDir data;
    RunResult r =
        RunBrakka({"--headless", "--level", "1", "--seconds", "180", "--data-dir", data.path()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.Contains("Level1 Activity Failed")) << r.output;
    EXPECT_TRUE(r.Contains("mission failed panel: shown")) << r.output;
}

}  // namespace
