// The ads manager over scripted networks: the fixed fallback order, the remove-ads flag, the
// store builds, the banner kind, the links and the rating prompt.
#include <gtest/gtest.h>

#include "ads_fixture.h"
#include "game/ads/admob_script.h"
#include "game/ads/facebook_script.h"
#include "game/persistence/pref_keys.h"

namespace {

using ads::Format;
using ads::Network;

struct OrderCase {
    const char* name;
    std::vector<std::pair<Network, Format>> empty;  // formats whose every load fails
    const char* shown;                              // what ShowAds puts up; "" for nothing
};

class AdsOrder : public AdsWorld, public ::testing::WithParamInterface<OrderCase> {};

// Each case empties one more network format; the first one still filled is shown, and only it.
TEST_P(AdsOrder, ShowAdsTakesTheFirstNetworkWithAnAdReady) {
    ads::Simulation s = Quick();
    for (auto [n, f] : GetParam().empty) Empty(s, n, f);
    Networks(s);
    Manager().ShowAds();
    const std::string shown = GetParam().shown;
    EXPECT_EQ(Shown(),
              shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{shown});
    EXPECT_EQ(system->fullScreenOpen(), !shown.empty());
}

const std::pair<Network, Format> kMainI{Network::Main, Format::Interstitial},
    kSecondI{Network::Second, Format::Interstitial}, kMainR{Network::Main, Format::Rewarded},
    kSecondR{Network::Second, Format::Rewarded}, kVideoI{Network::Video, Format::Interstitial},
    kVideoR{Network::Video, Format::Rewarded};

INSTANTIATE_TEST_SUITE_P(
    Networks, AdsOrder,
    ::testing::Values(
        OrderCase{"AllFilled", {}, "Main Ad Network interstitial"},
        OrderCase{"MainEmpty", {kMainI}, "Second Ad Network interstitial"},
        OrderCase{"InterstitialsEmpty", {kMainI, kSecondI}, "Main Ad Network rewarded video"},
        OrderCase{
            "MainRewardedToo", {kMainI, kSecondI, kMainR}, "Second Ad Network rewarded video"},
        OrderCase{"OnlyVideo", {kMainI, kSecondI, kMainR, kSecondR}, "Video Ad Network video"},
        OrderCase{"OnlyRewardedVideo",
                  {kMainI, kSecondI, kMainR, kSecondR, kVideoI},
                  "Video Ad Network rewarded video"},
        OrderCase{"Nothing", {kMainI, kSecondI, kMainR, kSecondR, kVideoI, kVideoR}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsWorld, AMainInterstitialWhoseFirstLoadFailedIsNeverShownThatRun) {
    ads::Simulation s = Quick();
    Empty(s, Network::Main, Format::Interstitial);
    Networks(s);
    Ads& a = Manager();
    // The network fills again, but nothing asks it: only a successful show requests the next.
    system->simulation().networks[0].formats[1].fillRate = 1;
    for (int i = 0; i < 3; ++i) {
        a.ShowAds();
        StepSeconds(2);  // a headless run closes the ad after its countdown; the next one loads
    }
    EXPECT_EQ(Shown(), std::vector<std::string>(3, "Second Ad Network interstitial"));
    EXPECT_EQ(log.Count("HandleFailedToReceiveAd event received with message: No fill"), 1u);
    EXPECT_FALSE(log.Contains("HandleAdLoaded event received"));
}

TEST_F(AdsWorld, RemovedAdsStopShowAdsButNotRewardedVideosTheOtherOrderOrBanners) {
    Networks();
    Ads& a = Manager();
    a.RemoveAds();
    EXPECT_EQ(GetPref(PrefKeys::kAdspurchased), 1);
    a.ShowAds();
    EXPECT_TRUE(Shown().empty());
    a.ShowRewardedVideo();
    StepSeconds(2);
    a.IosAds();  // the video network first
    StepSeconds(2);
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"Main Ad Network interstitial", "Video Ad Network video"}));
    a.ShowBanner();
    StepSeconds(1);
    EXPECT_TRUE(AdmobScript::instance->bannerView->visible());
    EXPECT_TRUE(FacebookScript::instance->adView->visible());
}

TEST_F(AdsWorld, AnAmazonBuildAsksOnlyTheVideoInterstitialAndItsLinksStayInItsStore) {
    ads::Simulation s = Quick();
    Empty(s, Network::Video, Format::Interstitial);
    Networks(s);
    Ads& a = Manager(R"("apkFor": "Amazon")");
    EXPECT_TRUE(a.AmazonBuild);
    ASSERT_TRUE(AdmobScript::instance->interstitial->IsLoaded());
    a.ShowAds();
    EXPECT_TRUE(Shown().empty());  // the main network's ready interstitial is not asked
    EXPECT_TRUE(log.Has("Unable to show ad. The ad placement zone video is not ready."));
    a.More_Games();
    a.Show_Rating();
    a.ShowPrivacyDocument();
    const std::string page = "https://amazon.example/android?p=com.quillmoor.brakka";
    EXPECT_EQ(opened, (std::vector<std::string>{page, page, "https://maker.example/privacy"}));
}

TEST_F(AdsWorld, TheAndroidBuildOpensTheMakersPageAndTheBannerKindIsRewrittenAtLaunch) {
    Networks();
    SetPref(PrefKeys::kBanner, 1);  // a previous run's
    Ads& a = Manager(R"("apkFor": "Android", "bannerType": "SmartBanner")");
    EXPECT_EQ(GetPref(PrefKeys::kBanner), 2);
    a.More_Games();
    a.Show_Rating();
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://store.example/developer?id=Maker",
                                        "https://store.example/details?id=com.quillmoor.brakka"}));
    // A banner asked for now answers false: the network reports its load in a later frame.
    EXPECT_FALSE(a.ShowAdmobBanner());
    StepSeconds(0.5f);
    EXPECT_TRUE(AdmobScript::instance->bannerstatus);
    EXPECT_TRUE(AdmobScript::instance->bannerView->size().fullWidth);
}

TEST_F(AdsWorld, ALaterCopyOfTheManagerStaysUnregisteredAndItsSceneObjectGoes) {
    Networks();
    Ads& first = Manager();
    log.Clear();
    // The next scene carries the same persistent objects: the adapter's copy removes them.
    auto r = LoadSceneString(R"({ "name": "T2", "objects": [
        { "id": "AdsManager", "components": [ { "type": "Ads" }, { "type": "AdmobScript" },
            { "type": "GoogleAnalytics" } ] } ] })");
    ASSERT_TRUE(r.ok);
    StepSeconds(3);
    EXPECT_EQ(Ads::Calling.get(), &first);
    // Only the first manager's rating prompt came (2.5 s after it started); the copy never began.
    EXPECT_EQ(log.Count("Pop-up shown: Like this game?"), 1u);
    size_t managers = 0;
    world.ForEachObject([&](SceneObject& o) { managers += o.name == "AdsManager"; });
    EXPECT_EQ(managers, 1u);
}

TEST_F(AdsWorld, TheRatingPromptComesTwoAndAHalfSecondsAfterLaunchAndItsAnswersAreLogged) {
    Networks();
    LoadSceneString(R"({ "name": "T", "objects": [
        { "id": "AdsManager", "components": [ { "type": "Ads" }, { "type": "AdmobScript" } ] } ] })");
    StepSeconds(2.4f);
    EXPECT_FALSE(popups::IsOpen());
    StepSeconds(0.2f);
    ASSERT_TRUE(popups::IsOpen());
    EXPECT_TRUE(log.Has("Pop-up shown: Like this game?"));
    for (const char* label : {"Title", "Message", "Accept", "Later"})
        EXPECT_NE(world.Find(std::string("NativePopups/Backdrop/Dialog/") + label), nullptr)
            << label;
    EXPECT_EQ(world.Find("NativePopups/Backdrop/Dialog/Decline"), nullptr);  // no label, no button

    // A tap beside the dialog is ignored; "Rate Now" opens the game's page and is logged.
    UiInput& ui = *UiInput::Current();
    ui.PointerDown(vec2(3, 3));
    ui.PointerUp(vec2(3, 3));
    Step(2);
    EXPECT_TRUE(popups::IsOpen());
    vec2 at;
    ASSERT_TRUE(ScreenCenterOf(*world.Find("NativePopups/Backdrop/Dialog/Accept"), at));
    ui.PointerDown(at);
    ui.PointerUp(at);
    Step(2);
    EXPECT_FALSE(popups::IsOpen());
    EXPECT_TRUE(log.Has("Rate Button pressed"));
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://store.example/details?id=com.quillmoor.brakka"}));
    // Asked again (the next launch), a headless run answers "Later" after its wait.
    Ads::Calling->OnRatePopUp();
    StepSeconds(1.2f);
    EXPECT_TRUE(log.Has("Remind Button pressed"));
}

}  // namespace
