// The stream level played in process on the shipped content: the bot, pouring only while the
// ring is on the rival, soaks it and wins; a thumb that never lets go runs dry and loses; a
// player who never pours loses to the clock. Each way ends the mission once. In the city the Pour
// button shows the plain stream.
#include <gtest/gtest.h>

#include <string>

#include "app/autoplay.h"
#include "game/core/activity_manager.h"
#include "game/weapons/gun_mechanics.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/input/touch_controls.h"
#include "platform/render/particle_system.h"
#include "platform/ui/ui_input.h"
#include "play_fixture.h"

namespace {

class StreamLevel : public PlayWorld {
  protected:
    void SetUp() override {
        Time::SetTimeScale(1);
        ASSERT_TRUE(StartLevel(12));
        SceneObject* marker = world.Find("Level12/Game/Aim");
        ASSERT_TRUE(marker) << "the game comes out when the level starts";
        gun = marker->GetComponent<GunMechanics>();
        ASSERT_TRUE(gun);
    }
    // Plays until a line is logged; false when `seconds` pass first.
    bool PlayUntilLogged(const std::string& line, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            Step();
            if (log.Contains(line)) return true;
        }
        return false;
    }
    GunMechanics* gun = nullptr;
};

TEST_F(StreamLevel, TheBotPoursOnTheRivalAndWins) {
    world.AddSystem<AutoplayBot>(world);
    ASSERT_TRUE(PlayUntilLogged("Level12 Activity Completed", 70)) << "the bot did not win";
    EXPECT_GE(gun->currentDamageStatus, 100);
    EXPECT_GT(gun->TotalAmount, 0) << "supply to spare";
    StepSeconds(5);
    EXPECT_FALSE(log.Contains("Level12 Activity Failed"));
}

// The marker's path is the luck of the draw; timing the pour must win on any of them (a level
// that a perfect player loses on one draw in ten is a lottery, not a game).
class StreamDraws : public StreamLevel, public ::testing::WithParamInterface<int> {};

TEST_P(StreamDraws, TheBotWinsWhateverWayTheMarkerWanders) {
    Random::Global().Seed(static_cast<uint64_t>(GetParam()));
    world.AddSystem<AutoplayBot>(world);
    EXPECT_TRUE(PlayUntilLogged("Level12 Activity Completed", 100)) << "draw " << GetParam();
}
INSTANTIATE_TEST_SUITE_P(Seeds, StreamDraws, ::testing::Range(1, 25));

TEST_F(StreamLevel, HoldingPourThroughoutRunsTheSupplyDryAndLoses) {
    input().PressButton("Pee");
    StepSeconds(1);
    EXPECT_TRUE(gun->PeeParticle->isPlaying()) << "the stream flows while Pour is held";
    ASSERT_TRUE(PlayUntilLogged("Level12 Activity Failed", 60));
    EXPECT_LE(gun->TotalAmount, 0);
    EXPECT_LT(gun->currentDamageStatus, 100);
    EXPECT_FALSE(gun->PeeParticle->isPlaying()) << "the stream stops with the game";
    StepSeconds(95);  // past the clock: the level fails once
    EXPECT_EQ(log.Count("Level12 Activity Failed"), 1u);
}

TEST_F(StreamLevel, NeverPouringLosesToTheClock) {
    ASSERT_TRUE(PlayUntilLogged("Level12 Activity Failed", 92));  // the 90 s clock
    EXPECT_EQ(log.Count("Level12 Activity Failed"), 1u);
    EXPECT_FLOAT_EQ(gun->TotalAmount, 100);
    EXPECT_FALSE(log.Contains("Level12 Activity Completed"));
}

class CityPour : public PlayWorld {};

TEST_F(CityPour, ThePourButtonShowsTheStreamWhileHeld) {
    Time::SetTimeScale(1);
    ASSERT_TRUE(StartLevel(0));
    SceneObject* stream = world.Find("Brakka/Stream");
    ASSERT_TRUE(stream);
    auto* particles = stream->GetComponent<ParticleSystem>();
    input().PressButton("Pee");
    StepSeconds(1);
    EXPECT_TRUE(particles->isPlaying());
    EXPECT_GT(particles->particleCount(), 50) << "drops in the air";
    input().ReleaseButton("Pee");
    StepSeconds(0.2f);
    EXPECT_FALSE(particles->isPlaying());
}

// The Pour button belongs to the stream level. Elsewhere a thumb on its place neither sees it nor
// holds "Pee"; in the stream level the same thumb pours, and the button goes with the game.
struct PourCase {
    int level;
    bool shown;
};
class PourButton : public PlayWorld, public ::testing::WithParamInterface<PourCase> {};

TEST_P(PourButton, ShowsAndPoursOnlyInTheStreamLevel) {
    Time::SetTimeScale(1);
    ASSERT_TRUE(StartLevel(GetParam().level));
    StepSeconds(1.5f);  // the controls fade in
    SceneObject* controls = world.Find("HUD/Controls");
    ASSERT_TRUE(controls);
    Transform* button = controls->transform().Find("PeeButton");
    ASSERT_TRUE(button);
    SceneObject* pour = &button->gameObject();
    EXPECT_EQ(pour->activeInHierarchy(), GetParam().shown);
    vec2 at{0};
    pour->SetActive(true);  // only to learn where it sits on the screen
    ASSERT_TRUE(ScreenCenterOf(*pour, at));
    pour->SetActive(GetParam().shown);
    UiInput::Current()->PointerDown(at);
    Step(2);
    EXPECT_EQ(input().GetButton("Pee"), GetParam().shown);
    EXPECT_EQ(UiInput::Current()->pressedObject() == pour, GetParam().shown);
    UiInput::Current()->PointerUp(at);
    Step(2);
    EXPECT_FALSE(input().GetButton("Pee"));
    if (!GetParam().shown) return;
    ActivityManager::Instance()->CurrentActivityFailed();  // the developer path, on purpose
    Step();
    EXPECT_FALSE(pour->activeInHierarchy()) << "Pour outlived the game";
}
INSTANTIATE_TEST_SUITE_P(Levels, PourButton,
                         ::testing::Values(PourCase{3, false}, PourCase{4, false},
                                           PourCase{12, true}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

}  // namespace
