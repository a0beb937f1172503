// The struggle: presses against the falling bar, the drain's timing, the two looks of the
// cracking surface, and the level lost on an empty bar only until it is won.
#include <gtest/gtest.h>

#include "game/levels/level11_handler.h"
#include "platform/render/material.h"
#include "platform/ui/widgets.h"
#include "support/test_world.h"

namespace {

class StruggleTest : public TestWorld {
  protected:
    void SetUp() override {
        const LoadResult r = LoadSceneString(R"({"name": "T", "objects": [
          {"id": "Bar", "components": [{"type": "Image", "fillAmount": 0}]},
          {"id": "Handler", "components": [{"type": "Level11Handler",
             "CrackMaterial": "materials/concrete.material.json",
             "TextureCrack": "textures/asphalt.png", "TextureWithoutCrack": "",
             "FilligBar": "#Bar:Image"}]}]})");
        ASSERT_TRUE(r.ok) << r.errors.front();
        Step();
        handler = world.Find("Handler")->GetComponent<Level11Handler>();
        bar = world.Find("Bar")->GetComponent<Image>();
    }
    void TearDown() override {
        // The material asset is shared by every scene: leave it as it was found.
        if (handler && handler->CrackMaterial)
            const_cast<Material&>(*handler->CrackMaterial).mainTexture.clear();
    }

    Level11Handler* handler = nullptr;
    Image* bar = nullptr;
};

}  // namespace

// From an empty bar a press gives 0.035 and the next tick leaves 0.015: one press between two
// ticks keeps the level alive. 28 presses give 0.98, the 29th fills it and wins.
TEST_F(StruggleTest, PressesAgainstTicksAndTwentyNinePressesFillAnEmptyBar) {
    handler->IncreasingBarButton();
    EXPECT_NEAR(bar->fillAmount, 0.035f, 1e-6f);
    handler->BarDecreasing();
    EXPECT_NEAR(bar->fillAmount, 0.015f, 1e-6f);
    EXPECT_FALSE(handler->failed());

    bar->fillAmount = 0;
    for (int i = 0; i < 28; ++i) handler->IncreasingBarButton();
    EXPECT_NEAR(bar->fillAmount, 0.98f, 1e-4f);
    EXPECT_FALSE(handler->pushing);
    handler->IncreasingBarButton();
    EXPECT_FLOAT_EQ(bar->fillAmount, 1);
    EXPECT_TRUE(handler->pushing);

    // Won: the bar still falls, but an empty bar no longer loses.
    for (int i = 0; i < 60; ++i) handler->BarDecreasing();
    EXPECT_EQ(bar->fillAmount, 0);
    EXPECT_FALSE(handler->failed());
}

// The drain starts a second after the struggle does and then takes 0.02 every 0.2 s; the empty
// bar loses once, puts the whole look back, and later presses count for nothing.
TEST_F(StruggleTest, TheBarDrainsOnItsClockAndAnEmptyBarLosesOnce) {
    bar->fillAmount = 0.1f;
    handler->CrackTexture();
    EXPECT_EQ(handler->CrackMaterial->mainTexture, "textures/asphalt.png");
    handler->StartPushingBar();
    StepSeconds(0.95f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.1f);
    StepSeconds(0.1f);
    EXPECT_NEAR(bar->fillAmount, 0.08f, 1e-5f);
    StepSeconds(0.2f);
    EXPECT_NEAR(bar->fillAmount, 0.06f, 1e-5f);
    EXPECT_FALSE(handler->failed());
    StepSeconds(1.0f);
    EXPECT_EQ(bar->fillAmount, 0);
    EXPECT_TRUE(handler->failed());
    EXPECT_EQ(handler->CrackMaterial->mainTexture, "");
    handler->IncreasingBarButton();
    EXPECT_EQ(bar->fillAmount, 0);
}
