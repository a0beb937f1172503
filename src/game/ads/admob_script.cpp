// The main ad network's adapter.
#include "game/ads/admob_script.h"

#include "game/ads/ad_ids.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

// Keeps one network's ads ready, shows them on request and answers whether that worked at once.
// The first adapter to wake becomes the shared instance and survives scene changes; a later one
// destroys its own object. Banner requests hand their view to NewBanner, which ties the view's
// events to that kind's status flag and keeps the view in banners. A new full-screen request
// replaces the old ad, and one still on screen is parked in onScreen_ until a later request finds
// it closed.
void AdmobScript::Awake() {
    if (instance && instance.get() != this) {
        world().DestroyNow(gameObject());
        return;
    }
    instance = Ref<AdmobScript>(this);
    world().DontDestroyOnLoad(gameObject());
}

void AdmobScript::Start() {
    ads::Initialize(ads::Network::Main, [] {});
}

// A duplicate destroyed in Awake stops at the first test, so it leaves the static rewardedAd and
// the live instance alone.
void AdmobScript::OnDestroy() {
    if (instance.get() != this) return;
    for (auto& b : banners) b->Destroy();
    if (interstitial) interstitial->Dispose();
    rewardedAd.reset();
    instance.reset();
}

// The answer goes into status, which is true on return only if the loaded event fired during Load.
ads::BannerAd& AdmobScript::NewBanner(std::unique_ptr<ads::BannerAd> view, bool& status) {
    status = false;
    ads::BannerAd& b = *view;
    bool* flag = &status;
    b.events.loaded = [flag] { *flag = true; };
    b.events.failed = [flag](const std::string& message) {
        Log::Info("HandleFailedToReceiveAd event received with message: {}", message);
        *flag = false;
    };
    // A tap opens the advertiser's page, which leaves the game; coming back closes it.
    b.events.clicked = [flag] {
        Log::Info("HandleAdOpened event received");
        Log::Info("HandleAdLeavingApplication event received");
        *flag = false;
    };
    b.events.closed = [flag] {
        Log::Info("HandleAdClosed event received");
        *flag = false;
    };
    // Stored before loading; b stays valid because moving a unique_ptr, or growing the vector,
    // does not move the view itself.
    banners.push_back(std::move(view));
    b.Load();
    return b;
}

bool AdmobScript::RequestBanner(ads::BannerSize size, ads::BannerPosition position) {
    // The old view is destroyed but still owned by banners, so the pointer stays valid.
    // RequestNewBanner on its own leaves the old banner up.
    if (bannerView) bannerView->Destroy();
    return RequestNewBanner(size, position);
}

bool AdmobScript::RequestNewBanner(ads::BannerSize size, ads::BannerPosition position) {
    bannerView = &NewBanner(
        std::make_unique<ads::BannerAd>(ads::Network::Main, AdIds::AdmobBannerId, size, position),
        bannerstatus);
    return bannerstatus;
}

bool AdmobScript::RequestCustomBanner() {
    // Near the top-left corner, a thirteenth of the screen down.
    const int y = world().application().screenHeight / 13;
    customBannerView =
        &NewBanner(std::make_unique<ads::BannerAd>(ads::Network::Main, AdIds::AdmobBannerId,
                                                   ads::BannerSize::MediumRectangle(), 5, y),
                   nativebannerstatus);
    return nativebannerstatus;
}

void AdmobScript::Retire(std::unique_ptr<ads::FullScreenAd> ad) {
    std::erase_if(onScreen_, [](const auto& a) { return !a->onScreen(); });
    // An ad that is not on screen is freed when the parameter goes out of scope.
    if (ad && ad->onScreen()) onScreen_.push_back(std::move(ad));
}

void AdmobScript::RequestInterstitial() {
    Retire(std::move(interstitial));
    interstitial = std::make_unique<ads::FullScreenAd>(
        ads::Network::Main, ads::Format::Interstitial, AdIds::AdmobInterstitialId);
    interstitial->Load();
    ads::FullScreenEvents& e = interstitial->events;
    e.closed = [] { Log::Info("HandleAdClosed event received"); };
    e.failed = [](const std::string& message) {
        Log::Info("HandleFailedToReceiveAd event received with message: {}", message);
    };
    e.clicked = [] { Log::Info("HandleAdLeavingApplication event received"); };
    e.loaded = [] { Log::Info("HandleAdLoaded event received"); };
    e.opened = [] { Log::Info("HandleAdOpened event received"); };
}

// Only a successful show asks for the next interstitial: once a load has failed, the main
// network's interstitial stays away for the rest of the run.
bool AdmobScript::ShowInterstitial() {
    // Show is reached only with a loaded ad; a missing or unfinished one gives false.
    interstatialstatus = interstitial && interstitial->IsLoaded() && interstitial->Show();
    if (interstatialstatus) RequestInterstitial();
    return interstatialstatus;
}

void AdmobScript::RequestRewardBasedVideo() {
    std::erase_if(onScreen_, [](const auto& a) { return !a->onScreen(); });
    // The move leaves rewardedAd null; an ad that is off screen stays there and is freed by the
    // assignment below.
    if (rewardedAd && rewardedAd->onScreen()) onScreen_.push_back(std::move(rewardedAd));
    rewardedAd = std::make_unique<ads::FullScreenAd>(ads::Network::Main, ads::Format::Rewarded,
                                                     AdIds::AdmobRewarded);
    rewardedAd->Load();
}

bool AdmobScript::ShowRewardBasedVideo() {
    rewardedstatus = rewardedAd && rewardedAd->IsLoaded() && rewardedAd->Show();
    // Requests again whatever the result, so unlike the interstitial, a failed load is retried at
    // the next attempt to show.
    RequestRewardBasedVideo();
    return rewardedstatus;
}

void AdmobScript::DestroyBanner() {
    if (bannerView) bannerView->Destroy();
}
void AdmobScript::DestroyCustomBanner() {
    if (customBannerView) customBannerView->Destroy();
}
void AdmobScript::DestroyAllBanners() {
    for (auto& b : banners) b->Destroy();
}
void AdmobScript::HideBanner() {
    if (bannerView) bannerView->Hide();
}
void AdmobScript::HideCustomBanner() {
    if (customBannerView) customBannerView->Hide();
}
void AdmobScript::ShowBanner() {
    if (bannerView) bannerView->Show();
}
void AdmobScript::ShowCustomBanner() {
    if (customBannerView) customBannerView->Show();
}
