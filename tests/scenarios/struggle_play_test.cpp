// The struggle level played in process on the shipped content: the bot mashes Push through the
// pointer, the dam holds, the cutscene plays and the level is won with its reward; a player who
// never presses loses once, when the bar runs out, and the dam shows whole again.
#include <gtest/gtest.h>

#include "app/autoplay.h"
#include "game/levels/level11_handler.h"
#include "platform/core/scene_object.h"
#include "platform/render/material.h"
#include "platform/ui/widgets.h"
#include "play_fixture.h"

namespace {

class StruggleLevel : public PlayWorld {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartLevel(11));
        StepSeconds(1.2f);  // the start events: the bar, the button, the cracks
        SceneObject* level = world.Find("Level11");
        ASSERT_TRUE(level);
        handler = level->GetComponent<Level11Handler>();
        ASSERT_TRUE(handler && handler->FilligBar);
    }
    bool PlayUntilLogged(const std::string& line, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            Step();
            if (log.Contains(line)) return true;
        }
        return false;
    }
    Level11Handler* handler = nullptr;
};

}  // namespace

TEST_F(StruggleLevel, TheBotMashesPushAndTheDamHolds) {
    EXPECT_EQ(handler->CrackMaterial->mainTexture, handler->TextureCrack);
    ASSERT_TRUE(world.Find("HUD/Controls/StruggleButton"));
    EXPECT_EQ(world.Find("HUD/Controls/Joystick"), nullptr)
        << "the struggle button is the one control";
    world.AddSystem<AutoplayBot>(world);
    ASSERT_TRUE(PlayUntilLogged("Level11 Activity Completed", 60)) << "the bot did not win";
    EXPECT_TRUE(handler->pushing);
    EXPECT_EQ(handler->CrackMaterial->mainTexture, handler->TextureWithoutCrack);
    EXPECT_FALSE(log.Contains("Level11 Activity Failed"));
}

TEST_F(StruggleLevel, NeverPressingLosesOnceWhenTheBarRunsOut) {
    ASSERT_TRUE(PlayUntilLogged("Level11 Activity Failed", 10));
    EXPECT_EQ(handler->FilligBar->fillAmount, 0);
    EXPECT_EQ(handler->CrackMaterial->mainTexture, handler->TextureWithoutCrack);
    StepSeconds(5);
    EXPECT_EQ(log.Count("Level11 Activity Failed"), 1u);
    EXPECT_FALSE(log.Contains("Level11 Activity Completed"));
}
