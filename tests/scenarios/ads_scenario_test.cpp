// Level 0 won by the bot with the shipped ad networks: the next-level button brings an
// interstitial, which pauses the game, closes after its countdown, and the next level starts;
// with the ads removed the next level starts without one.
#include <gtest/gtest.h>

#include "app/game_app.h"
#include "game/persistence/pref_keys.h"
#include "platform/ads/ads.h"
#include "platform/core/debug_menu.h"
#include "platform/core/time.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui.h"
#include "support/test_world.h"

namespace {

class AdsScenario : public TestWorld {
  protected:
    AdsScenario() {
        GameSystems systems;
        std::vector<std::string> errors;
        EXPECT_TRUE(LoadBuildConfig("content/config/build.json", "", systems, errors));
        systems.ads.seed = 1;
        systems.autoplay = true;  // the level is won by playing it
        AddGameSystems(world, std::move(systems));
    }
    bool PlayUntil(const std::string& line, float seconds) {
        for (float t = 0; t < seconds && !log.Has(line); t += 1.0f / 60) Step();
        return log.Has(line);
    }
    // The player's finger on the mission panel's next-level button.
    void PressNext() {
        SceneObject* next = world.Find("HUD/MissionCompletePanel/NextButton");
        ASSERT_NE(next, nullptr) << "the mission-complete panel is not showing";
        vec2 at;
        ASSERT_TRUE(ScreenCenterOf(*next, at));
        UiInput::Current()->PointerDown(at);
        Step();
        UiInput::Current()->PointerUp(at);
        Step();
    }
    size_t AdsShown() const {
        size_t n = 0;
        for (auto& l : log.lines()) n += l.text.rfind("Ad shown: ", 0) == 0;
        return n;
    }
    void WinLevelZero() {
        SetPref(PrefKeys::kActivity, 0);
        SetPref(PrefKeys::kTotalLevels, 10);  // as the level selection leaves it
        ASSERT_TRUE(SceneManager::Current()->LoadScene("Gameplay", LoadSceneMode::Single));
        ASSERT_TRUE(PlayUntil("Level0 Activity Completed", 200));
        StepSeconds(1);  // the panel's buttons come in
    }
};

TEST_F(AdsScenario, TheNextLevelButtonBringsAnInterstitialAndThenTheNextLevel) {
    WinLevelZero();
    const size_t before = AdsShown();
    PressNext();
    ASSERT_EQ(AdsShown(), before + 1);
    ads::AdSystem& ads = *ads::AdSystem::Current();
    EXPECT_TRUE(ads.fullScreenOpen());
    StepSeconds(1);
    EXPECT_EQ(Time::timeScale(), 0);  // the game waits behind the ad
    ASSERT_TRUE(PlayUntil("Level1 Activity Start", 20));
    ASSERT_TRUE(PlayUntil("HandleAdClosed event received", 10)) << "the ad never closed";
    EXPECT_FALSE(ads.fullScreenOpen());
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(GetPref(PrefKeys::kActivity), 1);
}

TEST_F(AdsScenario, WithTheAdsRemovedTheNextLevelComesWithoutAnInterstitial) {
    SetPref(PrefKeys::kAdspurchased, 1);
    WinLevelZero();
    PressNext();
    ASSERT_TRUE(PlayUntil("Level1 Activity Start", 20));
    EXPECT_EQ(AdsShown(), 0u);
    EXPECT_FALSE(ads::AdSystem::Current()->fullScreenOpen());
}

// The menu's links and the level selection's video button, pressed as a player presses them.
TEST_F(AdsScenario, RateMorePrivacyOpenTheirAddressesAndTheVideoButtonShowsAnAd) {
    std::vector<std::string> opened;
    world.application().urlOpener = [&](const std::string& url) { opened.push_back(url); };
    ASSERT_TRUE(SceneManager::Current()->LoadScene("MainMenu", LoadSceneMode::Single));
    StepSeconds(6);  // the rating prompt comes and is answered "Later" by a headless run
    auto press = [&](const std::string& path) {
        SceneObject* o = world.Find(path);
        ASSERT_NE(o, nullptr) << path;
        vec2 at;
        ASSERT_TRUE(ScreenCenterOf(*o, at));
        UiInput::Current()->PointerDown(at);
        Step();
        UiInput::Current()->PointerUp(at);
        Step();
    };
    press("MenuCanvas/Tutorial/CloseButton");  // the first visit's hint covers the menu
    press("MenuCanvas/RateButton");
    press("MenuCanvas/MoreButton");
    press("MenuCanvas/PrivacyButton");
    EXPECT_EQ(opened, (std::vector<std::string>{
                          "https://play.google.com/store/apps/details?id=com.quillmoor.brakka",
                          "https://play.google.com/store/apps/developer?id=Quillmoor",
                          "https://quillmoor.example/privacy"}));
    ASSERT_TRUE(SceneManager::Current()->LoadScene("LevelSelection", LoadSceneMode::Single));
    StepSeconds(2);
    press("LevelCanvas/VideoButton");
    EXPECT_EQ(AdsShown(), 1u);
    EXPECT_TRUE(ads::AdSystem::Current()->fullScreenOpen());
}

// The ad test panel is a section of the debug overlay, not a part of any menu.
TEST_F(AdsScenario, TheAdTestPanelLivesInTheDebugOverlay) {
    ASSERT_TRUE(SceneManager::Current()->LoadScene("MainMenu", LoadSceneMode::Single));
    StepSeconds(2);
    const DebugSection* panel = nullptr;
    for (const DebugSection& s : DebugMenu::sections())
        if (s.title == "Ad test panel") panel = &s;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->lines, std::vector<std::string>{"Build: Android"});
    ASSERT_EQ(panel->choices.size(), 5u);
    EXPECT_EQ(panel->choices[0].options.size(), 7u);
    DebugMenu::Choose(panel->id, 3, 1);  // the manager: ShowAds
    EXPECT_EQ(AdsShown(), 1u);
}

}  // namespace
