// The lizard monster level played in process on the shipped content: a ribbon leads to the
// monster, the bot fights it down (stepping out of its mauls) and wins once; with no input the
// monster hunts the ape, breathes its fire at it and beats it, which fails the mission (once) and
// sends it home; mashing Punch on the spot loses too. Also the city's sparring partner, which
// fights back when the ape comes near.
#include <gtest/gtest.h>

#include <string>

#include "app/autoplay.h"
#include "game/combat/character_health.h"
#include "game/levels/vorgath_fire.h"
#include "game/scripting/path_manager.h"
#include "game/ui/ui_manager.h"
#include "game/weapons/ai_controller.h"
#include "platform/animation/animator.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/line_renderer.h"
#include "play_fixture.h"

namespace {

class Monster : public PlayWorld {
  protected:
    void SetUp() override {
        Time::SetTimeScale(1);
        ASSERT_TRUE(StartLevel(4));
        lizard = world.Find("Level4/Monster/Lizard");
        ASSERT_TRUE(lizard) << "the monster comes out when the level starts";
    }
    bool PlayUntilLogged(const std::string& line, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            Step();
            if (log.Contains(line)) return true;
        }
        return false;
    }
    UIManager& ui() { return *UIManager::Instance(); }
    SceneObject* lizard = nullptr;
};

class MonsterBot : public Monster {
  protected:
    MonsterBot() { world.AddSystem<AutoplayBot>(world); }
};

TEST_F(MonsterBot, ARibbonLeadsToTheMonsterAndTheBotFightsItDown) {
    PathManager* guide = PathManager::Instance();
    ASSERT_TRUE(guide && guide->pathLine);
    LineRenderer& ribbon = *guide->pathLine;
    ASSERT_GE(ribbon.positionCount(), 2);
    EXPECT_LT(glm::length(ribbon.GetPosition(0) - player().transform().position()), 3.0f);
    EXPECT_LT(glm::length(ribbon.GetPosition(ribbon.positionCount() - 1) -
                          lizard->transform().position()),
              8.0f)
        << "the ribbon ends at the monster";

    // It fights: the monster mauls, and the bot steps out of the blows rather than trading.
    Animator& beast = *lizard->GetComponent<Animator>();
    CharacterHealth& ape = *player().GetComponent<CharacterHealth>();
    int mauls = 0;
    bool mauling = false;
    for (int i = 0; i < 120 * 60 && !log.Contains("Level4 Activity Completed"); ++i) {
        Step();
        const bool now = beast.IsName("Attack1") || beast.GetNextStateName() == "Attack1";
        mauls += now && !mauling;
        mauling = now;
    }
    ASSERT_TRUE(log.Contains("Level4 Activity Completed")) << "the bot did not win";
    EXPECT_GE(mauls, 3) << "the monster fought back";
    EXPECT_GE(ape.currentHealth, 60) << "most mauls missed";
    EXPECT_LE(lizard->GetComponent<CharacterHealth>()->currentHealth, 0);
    EXPECT_TRUE(lizard->GetComponent<Animator>()->GetBool("isdead"));
    StepSeconds(3);
    EXPECT_EQ(log.Count("Level4 Activity Completed"), 1u) << "one win, one reward";
    EXPECT_FALSE(log.Contains("Level4 Activity Failed"));
    EXPECT_TRUE(ui().MissionCompletePanel->activeInHierarchy());
}

TEST_F(Monster, WithNoInputTheMonsterHuntsBreathesFireAndBeatsTheApe) {
    LineRenderer& beam = *lizard->GetComponent<VorgathFire>()->Line;
    CharacterHealth& ape = *player().GetComponent<CharacterHealth>();
    const vec3 start = lizard->transform().position();
    bool breathed = false, hurt = false;
    for (int i = 0; i < 90 * 60 && !log.Contains("Level4 Activity Failed"); ++i) {
        Step();
        if (beam.gameObject().activeSelf()) {
            // From the mouth to the ape.
            const vec3 end = beam.GetPosition(1), ape3 = player().transform().position();
            breathed |= glm::length(vec2(end.x - ape3.x, end.z - ape3.z)) < 2.0f;
        }
        hurt |= ape.currentHealth < 100;
    }
    ASSERT_TRUE(log.Contains("Level4 Activity Failed")) << "the ape survived";
    EXPECT_TRUE(hurt);
    EXPECT_TRUE(breathed) << "the beam reached the ape";
    EXPECT_GT(glm::length(start - lizard->transform().position()), 20.0f) << "it came for the ape";
    StepSeconds(3);
    EXPECT_TRUE(ui().MissionFailedPanel->activeInHierarchy());
    // Its work done, the monster goes home and the mission fails only once.
    AIController& ai = *lizard->GetComponent<AIController>();
    EXPECT_FALSE(ai.TargetisPlayer());
    StepSeconds(10);
    EXPECT_EQ(log.Count("Level4 Activity Failed"), 1u);
    EXPECT_FALSE(log.Contains("Level4 Activity Completed"));
}

// Standing still and mashing Punch through the touch controls, at any pace, loses: the maul
// comes through light punches, and a stagger ends in a maul.
TEST_F(Monster, MashingPunchWithoutDodgingLosesTheFight) {
    for (const float every : {0.1f, 0.2f, 0.35f}) {
        SCOPED_TRACE(every);
        ASSERT_TRUE(StartLevel(4));
        float clock = 0;
        for (int i = 0; i < 120 * 60 && !log.Contains("Level4 Activity Failed"); ++i) {
            clock += 1.0f / 60;
            if (clock >= every) {
                clock = 0;
                Tap("Attack");
            } else {
                Step();
            }
        }
        EXPECT_TRUE(log.Contains("Level4 Activity Failed")) << "the mash survived";
        EXPECT_FALSE(log.Contains("Level4 Activity Completed")) << "the mash won";
        log.Clear();
    }
}

// The monster's own controller: a light punch flinches its head and leaves a maul running; a
// finisher staggers it only while it is not mauling, and a stagger ends in a maul.
TEST_F(Monster, TheMaulShrugsOffPunchesAndAStaggerEndsInAMaul) {
    Animator& beast = *lizard->GetComponent<Animator>();
    CharacterHealth& health = *lizard->GetComponent<CharacterHealth>();
    Animator& ape = *player().GetComponent<Animator>();
    auto hit = [&](const char* reaction) {
        HitData h;
        h.Damage = 10;
        h.DamageAnimation = reaction;
        h.Enemy = Ref<Animator>(&ape);
        health.Damage(h);
        Step();
    };
    beast.Play("Attack1");
    Step();
    for (const char* reaction : {"HitFront", "HitBig"}) {
        SCOPED_TRACE(reaction);
        hit(reaction);
        StepSeconds(0.5f);
        EXPECT_TRUE(beast.IsName("Attack1")) << "the maul goes on";
        EXPECT_FALSE(beast.GetBool("DamageReceiving")) << "nothing holds its next blow back";
    }
    EXPECT_EQ(health.currentHealth, 480);
    for (int i = 0; i < 4 * 60 && !beast.IsName("Locomotion"); ++i) Step();
    StepSeconds(0.3f);
    EXPECT_TRUE(beast.IsName("Locomotion")) << "a finisher during the maul is not saved up";

    hit("HitBig");
    StepSeconds(0.2f);
    EXPECT_TRUE(beast.IsName("Stagger"));
    EXPECT_TRUE(beast.GetBool("DamageReceiving")) << "no blow starts while staggered";
    for (int i = 0; i < 3 * 60 && !beast.IsName("Attack1"); ++i) Step();
    EXPECT_TRUE(beast.IsName("Attack1")) << "it answers a stagger with a maul";
}

class SparringPartner : public PlayWorld {
  protected:
    void SetUp() override { ASSERT_TRUE(StartLevel(0)); }
};

TEST_F(SparringPartner, StaysHomeWhileTheApeIsFarAndFightsBackWhenItComesNear) {
    SceneObject& enemy = *world.Find("Arena/SparringEnemy");
    const vec3 home = enemy.transform().position();
    CharacterHealth& ape = *player().GetComponent<CharacterHealth>();
    StepSeconds(3);
    EXPECT_LT(glm::length(enemy.transform().position() - home), 0.5f) << "the ape is far away";
    EXPECT_EQ(ape.currentHealth, 100);
    PlacePlayer(home + vec3(0, 0, -12), 0);
    bool hurt = false;
    for (int i = 0; i < 10 * 60 && !hurt; ++i) {
        Step();
        hurt = ape.currentHealth < 100;
    }
    EXPECT_TRUE(hurt) << "it came over and hit the ape";
    // The ape walks off: the partner goes back home.
    PlacePlayer(home + vec3(0, 0, 80), 0);
    StepSeconds(8);
    EXPECT_LT(glm::length(enemy.transform().position() - home), 4.0f);
}

}  // namespace
