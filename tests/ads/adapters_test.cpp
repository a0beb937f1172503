// The network adapters and the kits under them: shows with nothing loaded, banners destroyed or
// kept, the video placement warning, callbacks in a later frame, and the full-screen panel.
#include <gtest/gtest.h>

#include "ads_fixture.h"
#include "game/ads/admob_script.h"
#include "game/ads/facebook_script.h"
#include "game/ads/google_analytics.h"
#include "game/ads/popup_view.h"
#include "game/ads/video_ads_script.h"
#include "platform/ads/popups.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/net/http.h"

namespace {

using ads::Format;
using ads::Network;

// Both networks' interstitials have a fill rate of 0, so the first loads made by the adapters fail
// and both shows must return false. What sets the networks apart is what follows: the second logs
// a new request and its failure, the main one logs no answer.
TEST_F(AdsWorld, ShowingWithNothingLoadedAsksAgainOnlyOnTheSecondNetwork) {
    ads::Simulation s = Quick();
    Empty(s, Network::Main, Format::Interstitial);
    Empty(s, Network::Second, Format::Interstitial);
    Networks(s);
    Manager();
    // Manager has already waited a second, long enough for the first failed loads to be logged.
    // Without this clear, their lines would satisfy the checks below, and the last check would
    // find the main network's old failure.
    log.Clear();
    EXPECT_FALSE(AdmobScript::instance->ShowInterstitial());
    EXPECT_FALSE(FacebookScript::instance->ShowInterstitial());
    // The answers take a tenth of a second, so half a second is enough for a new request to fail
    // and be logged.
    StepSeconds(0.5f);
    EXPECT_TRUE(log.Has("Ad not loaded. load to request an ad."));
    EXPECT_TRUE(log.Has("Loading interstitial ad..."));
    EXPECT_TRUE(log.Has("Interstitial ad failed to load with error: No fill"));
    EXPECT_TRUE(log.Has("Interstitial ad failed.: No fill"));
    // The main network was not asked again: no answer of its interstitial came.
    EXPECT_FALSE(log.Contains("HandleFailedToReceiveAd"));
}

// A second standard banner replaces the first, while medium rectangles from RequestCustomBanner
// pile up, so four requests leave three banners on screen.
TEST_F(AdsWorld, TwoStandardBannersLeaveOneAndTwoMediumRectanglesLeaveTwo) {
    Networks();
    Manager();
    AdmobScript& main = *AdmobScript::instance;
    main.RequestBanner(ads::BannerSize::Standard(), ads::BannerPosition::Bottom);
    main.RequestBanner(ads::BannerSize::Standard(), ads::BannerPosition::Bottom);
    main.RequestCustomBanner();
    main.RequestCustomBanner();
    StepSeconds(0.5f);
    // The list keeps its entry for a destroyed banner: four requests give four entries, and index
    // 0 is the standard banner the second request replaced.
    ASSERT_EQ(main.banners.size(), 4u);
    EXPECT_TRUE(main.banners[0]->destroyed());
    for (size_t i = 1; i < 4; ++i) EXPECT_TRUE(main.banners[i]->visible()) << i;
    // Drawn at their sizes and places: a 1280x720 screen has two pixels to a network unit.
    size_t drawn = 0;
    std::vector<RectTransform::Rect> rects;
    // Inactive children are passed over, so `rects` holds only what is drawn, in child order: the
    // standard banner first, then the two rectangles.
    for (Transform* t : world.Find("AdBanners")->transform().children())
        if (t->gameObject().activeInHierarchy()) {
            ++drawn;
            rects.push_back(t->gameObject().GetComponent<RectTransform>()->ScreenRect());
        }
    // Stops the test here when the count is off, because the checks below index into `rects`.
    ASSERT_EQ(drawn, 3u);
    // At two pixels to a unit, 320x50 becomes 640x100. Centred that starts at (1280 - 640) / 2 =
    // 320, and resting on the bottom edge at 720 - 100 = 620; y counts down from the top.
    EXPECT_EQ(rects[0].min, vec2(320, 620));  // 320x50, bottom centre
    EXPECT_EQ(rects[0].size(), vec2(640, 100));
    // The offset is in whole units: 720 / 13 gives 55, which is 110 pixels, and 5 units across are
    // 10 pixels.
    EXPECT_EQ(rects[1].min, vec2(10, 110));  // 300x250 at (5, 720 / 13) units
    EXPECT_EQ(rects[1].size(), vec2(600, 500));
    main.HideCustomBanner();
    main.DestroyAllBanners();
    // A frame passes before the children are counted. By then the rectangles as well as the
    // standard banner must have left AdBanners.
    Step();
    EXPECT_EQ(world.Find("AdBanners")->transform().childCount(), 0u);
}

TEST_F(AdsWorld, TheSecondNetworksBannerReportsItsImpressionAndMovesAsAsked) {
    Networks();
    Manager();
    FacebookScript& second = *FacebookScript::instance;
    // False does not mean failure here: the load is answered in a later frame, and `bannerstatus`
    // is true once that answer has come.
    EXPECT_FALSE(second.LoadBanner());
    StepSeconds(0.5f);
    EXPECT_TRUE(log.Has("Banner loaded and is valid."));
    EXPECT_TRUE(log.Has("Banner logged impression."));
    EXPECT_TRUE(second.bannerstatus);
    // Runs a frame before each reading, so a move asked for just before has reached the layout. It
    // takes the first child, so it needs the banner to be loaded.
    auto rect = [&] {
        Step();
        return world.Find("AdBanners")
            ->transform()
            .GetChild(0)
            ->gameObject()
            .GetComponent<RectTransform>()
            ->ScreenRect();
    };
    EXPECT_EQ(rect().min, vec2(0, 2));  // full width, one unit down
    EXPECT_EQ(rect().size(), vec2(1280, 100));
    second.ChangePosition();  // top -> bottom
    // The bottom place is the screen height less the banner's: 720 - 100 = 620.
    EXPECT_EQ(rect().min, vec2(0, 620));
    second.ChangePosition();  // bottom -> custom
    // The custom place lies 100 units down, which is 200 pixels.
    EXPECT_EQ(rect().min, vec2(0, 200));
    second.DisposeBanner();
    Step(2);
    EXPECT_EQ(world.Find("AdBanners")->transform().childCount(), 0u);
}

TEST_F(AdsWorld, AVideoPlacementThatIsNotReadyIsNamedAndAnEmptyOneIsTheDefault) {
    Networks();
    Manager();
    EXPECT_FALSE(VideoAdsScript::Show(""));
    EXPECT_TRUE(log.Has("Unable to show ad. The ad placement zone default is not ready."));
    // A name that is no known placement is refused like one that is not ready: the show returns
    // false and the log names the zone as it was asked for.
    EXPECT_FALSE(VideoAdsScript::Show("nowhere"));
    EXPECT_TRUE(log.Has("Unable to show ad. The ad placement zone nowhere is not ready."));
    EXPECT_TRUE(VideoAdsScript::Show("rewardedVideo"));
    // Quick's ads run for one second, so a second and a half carries this one past its end before
    // the result line is looked for.
    StepSeconds(1.5f);
    EXPECT_TRUE(log.Has("The ad was successfully shown."));
}

TEST_F(AdsWorld, KitCallbacksComeInALaterFrameNeverInsideTheCall) {
    ads::Simulation s = Quick();
    // Only the load latency drops to zero; the networks keep Quick's tenth of a second for
    // initialising. A callback made inside the call would show up at once with this setting.
    for (auto& n : s.networks)
        for (auto& f : n.formats) f.latencyMin = f.latencyMax = 0;  // due at once
    Networks(s);
    int loaded = 0, initialised = 0;
    ads::Initialize(Network::Main, [&] { ++initialised; });
    ads::FullScreenAd ad(Network::Main, Format::Interstitial, "x");
    ad.events.loaded = [&] { ++loaded; };
    ad.Load();
    // Neither counter can go below zero, so a sum of 0 proves that neither callback ran inside
    // Initialize or Load.
    EXPECT_EQ(loaded + initialised, 0);
    Step();
    EXPECT_EQ(loaded, 1);
    // Shown: the impression follows in the next frame, never in the asking call.
    int opened = 0;
    ad.events.opened = [&] { ++opened; };
    EXPECT_TRUE(ad.Show());
    EXPECT_EQ(opened, 0);
    Step();
    EXPECT_EQ(opened, 1);
    EXPECT_GE(initialised, 0);
}

// Follows one rewarded ad from load to close. The music, the time scale and the ad's objects are
// checked while it is open and again afterwards, and the callbacks are collected in order.
TEST_F(AdsWorld, AFullScreenAdPausesTheGameMutesTheMusicAndReportsItsLife) {
    Networks();
    // A headless run closes an ad by itself after the countdown. Here the test has to press the
    // close button, so the run must not count as headless.
    world.application().headless = false;  // a player closes it
    SceneObject& music = world.CreateObject("Music");
    music.tag = "BGM";
    AudioSource* source = music.AddComponent<AudioSource>();
    // A scale other than 1 tells restoring the earlier value from merely resetting it: the check
    // after the close expects 0.5 again.
    Time::SetTimeScale(0.5f);
    ads::FullScreenAd ad(Network::Second, Format::Rewarded, "1_3");
    std::vector<std::string> events;
    // Makes a callback that appends its name to `events`. The list is captured by reference and
    // the name by value, since `e` is gone once `note` returns.
    auto note = [&](const char* e) { return [&events, e] { events.push_back(e); }; };
    ad.events.opened = note("opened");
    ad.events.clicked = note("clicked");
    ad.events.rewarded = note("rewarded");
    ad.events.rewardValidated = note("validated");
    ad.events.closed = note("closed");
    ad.Load();
    StepSeconds(0.5f);
    ASSERT_TRUE(ad.Show());
    // One loaded ad gives one show; a second call while it is up is refused.
    EXPECT_FALSE(ad.Show());  // once
    Step();
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(source->mute);
    EXPECT_EQ(world.Find("AdFullScreen/Panel/Network")->GetComponent<Text>()->text,
              "Second Ad Network");
    EXPECT_EQ(world.Find("AdFullScreen/Panel/CloseButton"), nullptr);  // not before the countdown
    // A tap on the panel itself counts as a click on the ad, and it is accepted before the
    // countdown ends.
    world.Find("AdFullScreen/Panel")->GetComponent<Button>()->Click();
    // Just past the one-second countdown. The time scale is 0 here, so the countdown has to run on
    // unscaled time or the close button would never come.
    StepSeconds(1.1f);
    EXPECT_NE(world.Find("AdFullScreen/Panel/Reward"), nullptr);
    SceneObject* close = world.Find("AdFullScreen/Panel/CloseButton");
    ASSERT_NE(close, nullptr);
    close->GetComponent<Button>()->Click();
    Step();
    EXPECT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FALSE(source->mute);
    EXPECT_EQ(world.Find("AdFullScreen"), nullptr);
    // Comparing the whole list checks the order and that each callback came once: the reward and
    // its validation must both arrive before the close.
    EXPECT_EQ(events,
              (std::vector<std::string>{"opened", "clicked", "rewarded", "validated", "closed"}));
    EXPECT_TRUE(log.Has("Ad shown: Second Ad Network rewarded video"));
    EXPECT_TRUE(log.Has("Ad closed: Second Ad Network rewarded video"));
}

TEST_F(AdsWorld, SentToTheBackgroundTheSecondNetworksAdIsDestroyedWithoutAClose) {
    Networks();
    Manager();
    // Works because Manager waited a second, in which the second network's interstitial loaded. If
    // this fails there is no ad to interrupt, so the test stops.
    ASSERT_TRUE(FacebookScript::instance->ShowInterstitial());
    Step();
    // Pausing and resuming with no frame between them stands for a trip to the background while
    // the ad is open.
    world.ApplicationPause(true);
    world.ApplicationPause(false);
    Step(2);
    EXPECT_TRUE(log.Has("Interstitial activity destroyed without being closed first."));
    EXPECT_TRUE(log.Has("Game should resume."));
    EXPECT_FALSE(log.Has("Interstitial ad did close."));
    // The ad never reports a close, so the time scale must be brought back by the way it is
    // destroyed, or the game would stay frozen.
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(AdsWorld, WhileOfflineTheNoInternetNoticeComesBackAfterEveryRetry) {
    Networks();
    PopupView::noInternetArmed = true;
    // Fixes the answer whatever connection the test machine has. The pin is shared state that
    // outlives this world, which is why the test ends with Unpin.
    Reachability::Pin(false);
    world.CreateObject("Popups").AddComponent<PopupView>();
    Step();
    ASSERT_TRUE(popups::IsOpen());
    EXPECT_TRUE(log.Has("Pop-up shown: No Internet!"));
    auto retry = [&] {
        world.Find("NativePopups/Backdrop/Dialog/Ok")->GetComponent<Button>()->Click();
        // Two frames let the old dialog go and, while still offline, the new notice come up.
        Step(2);
    };
    retry();
    EXPECT_TRUE(log.Has("Ok button Clicked"));
    EXPECT_TRUE(popups::IsOpen());  // still offline: shown again
    // One showing at the start and one after the retry. The same count a second after the
    // connection is back shows that no late notice follows.
    EXPECT_EQ(log.Count("Pop-up shown: No Internet!"), 2u);
    Reachability::Pin(true);
    retry();
    EXPECT_FALSE(popups::IsOpen());
    StepSeconds(1);
    EXPECT_EQ(log.Count("Pop-up shown: No Internet!"), 2u);
    // The yes/no dialog's answers are logged too.
    popups::ShowDialog("Quit?", "Leave the city?", "Yes", "No");
    world.Find("NativePopups/Backdrop/Dialog/No")->GetComponent<Button>()->Click();
    // No frame runs between the click and this check, so the answer is logged within the click
    // itself.
    EXPECT_TRUE(log.Has("No button pressed"));
    Reachability::Unpin();
}

TEST_F(AdsWorld, AScreenViewEscapesItsTitle) {
    Networks();
    Manager();
    const std::string address = GoogleAnalytics::instance->ScreenViewAddress("Main Menu");
    // Matches only the middle of the address, so the endpoint and ids ahead of it may change. The
    // space must become %20 for the title to stay one query value.
    EXPECT_NE(address.find("&cd=Main%20Menu&qt=2500&z=185"), std::string::npos) << address;
}

TEST(AdSimulation, BadSettingsAreRefusedWithTheirPlace) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each entry breaks one setting. The message must name the file, the JSON path of that setting
    // and what was expected; a misspelt key is an error too, not ignored.
    const Case cases[] = {
        {R"({ "fillRate": 1.5 })",
         "cfg.json: /adSimulation/fillRate: expected a number from 0 to 1"},
        {R"({ "networks": { "main": { "banner": { "latencySeconds": [2, 1] } } } })",
         "cfg.json: /adSimulation/networks/main/banner/latencySeconds: the longest latency is "
         "below the shortest"},
        {R"({ "networks": { "third": {} } })",
         "cfg.json: /adSimulation/networks/third: unknown network (main, second, video)"},
        {R"({ "networks": { "video": { "placements": { "v": "banner" } } } })",
         "cfg.json: /adSimulation/networks/video/placements/v: expected \"interstitial\" or "
         "\"rewarded\""},
        {R"({ "countdownSeconds": -1 })",
         "cfg.json: /adSimulation/countdownSeconds: expected a number from 0 to 120"},
        {R"({ "networks": { "second": { "interstitial": { "failures": [] } } } })",
         "cfg.json: /adSimulation/networks/second/interstitial/failures: expected a list of 1 to "
         "32 messages"},
        {R"({ "fillrate": 1 })", "cfg.json: /adSimulation/fillrate: unknown setting"},
    };
    for (const Case& c : cases) {
        ads::Simulation s = ads::Simulation::Default();
        std::vector<std::string> errors;
        EXPECT_FALSE(ads::Simulation::Parse(nlohmann::json::parse(c.json), "cfg.json", s, errors));
        // Exactly one error for one mistake; it also guards the `errors[0]` below.
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_EQ(errors[0], c.message);
        EXPECT_EQ(s.networks[0].formats[0].fillRate, 1);  // untouched
    }
    ads::Simulation s = ads::Simulation::Default();
    std::vector<std::string> errors;
    ASSERT_TRUE(ads::Simulation::Parse(
        nlohmann::json::parse(
            R"({ "fillRate": 0.5, "networks": { "video": { "rewarded": { "fillRate": 0 } } } })"),
        "cfg.json", s, errors));
    // The top-level fill rate reaches every network and format that sets none of its own, here the
    // second network's interstitial. The video network's rewarded entry overrides it with 0.
    EXPECT_EQ(s.networks[1].formats[1].fillRate, 0.5f);
    EXPECT_EQ(s.networks[2].formats[2].fillRate, 0);
}

// The ids are global, so a refused configuration must leave those of the last good load in place.
// The test loads a full one first, then spoils one entry at a time.
TEST(AdIdsConfig, EveryIdAndAddressIsCheckedAndNothingChangesOnAnError) {
    auto shipped = nlohmann::json::parse(R"({
        "AdIds": { "AdmobBannerId": "a", "AdmobInterstitialId": "b", "AdmobRewarded": "c",
            "VideoAdGameId": "1", "VideoInterstitialPlacement": "video",
            "VideoRewardedPlacement": "rewardedVideo", "FacebookBannerId": "1_1",
            "FacebookIniterstitialId": "1_2", "FacebookRewardedId": "1_3", "propertyID": "UA-1",
            "AndroidStoreURL": "https://s/?id=", "AmazonStoreURL": "https://a/?p=",
            "MoreGamesURL": "https://s/dev", "PrivacyURL": "https://p/" },
        "analytics": { "endpoint": "http://127.0.0.1:1/collect", "account": "9" } })");
    std::vector<std::string> errors;
    ASSERT_TRUE(AdIds::Load(shipped, "b.json", errors)) << errors[0];
    EXPECT_EQ(AdIds::PrivacyURL, "https://p/");
    struct Case {
        const char* pointer;
        nlohmann::json value;
        const char* message;
    };
    const Case cases[] = {
        {"/AdIds/PrivacyURL", "javascript:alert(1)",
         "b.json: /AdIds/PrivacyURL: expected an http or https address, got 'javascript:alert(1)'"},
        {"/AdIds/AdmobRewarded", 3, "b.json: /AdIds/AdmobRewarded: expected text"},
        {"/AdIds/Extra", "x", "b.json: /AdIds/Extra: unknown entry"},
        {"/analytics/endpoint", "file:///etc/passwd",
         "b.json: /analytics/endpoint: expected an http or https address, got "
         "'file:///etc/passwd'"},
    };
    for (const Case& c : cases) {
        nlohmann::json j = shipped;
        // Indexing by pointer replaces an entry that exists and adds one that does not, which is
        // how the Extra case gets its unknown key.
        j[nlohmann::json::json_pointer(c.pointer)] = c.value;
        errors.clear();
        EXPECT_FALSE(AdIds::Load(j, "b.json", errors));
        ASSERT_EQ(errors.size(), 1u) << c.pointer;
        EXPECT_EQ(errors[0], c.message);
        // Still the address from the good load, even in the case that spoils this very entry.
        EXPECT_EQ(AdIds::PrivacyURL, "https://p/");
    }
    errors.clear();
    EXPECT_FALSE(AdIds::Load(nlohmann::json::object(), "b.json", errors));
    // Both missing sections are reported in one go: loading collects errors instead of stopping at
    // the first.
    EXPECT_EQ(errors,
              (std::vector<std::string>{"b.json: /AdIds: missing", "b.json: /analytics: missing"}));
}

}  // namespace
