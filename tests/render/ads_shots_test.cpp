// The ad networks as a player sees them, drawn offscreen over shipped scenes: a banner over the
// main menu, the rating prompt, an interstitial over a level. Pictures in render-shots/.
#include "game/ads/ads.h"
#include "game/persistence/pref_keys.h"
#include "overlay_fixture.h"
#include "platform/ads/popups.h"
#include "platform/scene/scene_manager.h"

namespace {

class AdShots : public OverlayWorld {
  protected:
    AdShots() { withAds = true; }
};

TEST_F(AdShots, TheMenuBannerTheRatingPromptAndAnInterstitialOverALevel) {
    render->drawOnlyCaptures = true;  // seconds of play between the pictures
    ASSERT_TRUE(SceneManager::Current()->LoadScene("MainMenu", LoadSceneMode::Single));
    StepSeconds(1.5f);
    Shot("ads_menu_banner");
    // The standard banner, top centre, in the main network's colour; the title clear below it.
    SceneObject* banner = world.Find("AdBanners/Banner");
    ASSERT_NE(banner, nullptr);
    const RectTransform::Rect b = RectOf("AdBanners/Banner");
    EXPECT_LT(Distance(NearCorner("AdBanners/Banner", {0.05f, 0.1f}), Hex(0x144f7a)), 0.06f);
    EXPECT_EQ(b.min.y, 0);
    EXPECT_GT(CountNear(RectOf("MenuCanvas/Title"), Hex(0xffb030)), 500);
    EXPECT_GT(CountNear(b, Color::White(), 0.3f), 100);  // its label

    StepSeconds(1.2f);  // 2.7 s after launch
    ASSERT_TRUE(popups::IsOpen());
    Shot("ads_rate_us");
    EXPECT_LT(Distance(NearCorner("NativePopups/Backdrop/Dialog"), Hex(0xf5f5f7)), 0.06f);
    EXPECT_LT(Distance(NearCorner("NativePopups/Backdrop/Dialog/Accept"), Hex(0x2673d9)), 0.06f);
    // The menu behind is dimmed.
    EXPECT_LT(Distance(NearCorner("MenuCanvas/PrivacyButton"), Hex(0x1d1d1e)), 0.08f);

    StepSeconds(3.5f);  // a headless run answers "Later"
    ASSERT_FALSE(popups::IsOpen());
    SetPref(PrefKeys::kActivity, 0);
    ASSERT_TRUE(SceneManager::Current()->LoadScene("Gameplay", LoadSceneMode::Single));
    for (int i = 0; i < 600 && !log.Contains("Level0 Activity Start"); ++i) Step();
    StepSeconds(2.5f);
    Ads::Calling->ShowAds();
    StepSeconds(1.0f);
    Shot("ads_interstitial");
    EXPECT_LT(Distance(NearCorner("AdFullScreen/Panel", {0.02f, 0.5f}), Hex(0x144f7a)), 0.06f);
    EXPECT_GT(CountNear(RectOf("AdFullScreen/Panel/Network"), Color::White(), 0.3f), 500);
}

}  // namespace
