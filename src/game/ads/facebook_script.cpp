// The second ad network's adapter.
#include "game/ads/facebook_script.h"

#include "game/ads/ad_ids.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

// Runs the second network's banner, interstitial and rewarded video and turns their events into
// flags and log lines. A show call uses the ad already loaded and at once requests the next, so a
// new ad can be loading while the last is still on screen; Retire keeps the old one alive
// meanwhile. The loaded events set the flags that the next show call reads. Update watches for
// screen rotation to place the banner again.
void FacebookScript::Awake() {
    instance = Ref<FacebookScript>(this);  // a later adapter takes over from an earlier one
    ads::Initialize(ads::Network::Second);
}

void FacebookScript::OnDestroy() {
    if (rewardedVideoAd) rewardedVideoAd->Dispose();
    if (interstitialAd) interstitialAd->Dispose();
    // Ads replaced while on screen are no longer in the two members above, so they need their own
    // pass.
    for (auto& a : onScreen_) a->Dispose();
    DisposeBanner();
    // An adapter that was taken over must not clear its successor.
    if (instance.get() == this) instance.reset();
}

// A square screen counts as landscape.
ScreenOrientation FacebookScript::Orientation() const {
    const Application& app = world().application();
    return app.screenHeight > app.screenWidth ? ScreenOrientation::Portrait
                                              : ScreenOrientation::Landscape;
}

void FacebookScript::Update() {
    if (!adView) return;
    const ScreenOrientation now = Orientation();
    if (now != currentScreenOrientation) {
        SetAdViewPosition(currentAdViewPosition);
        // Remembered so that the banner is placed once per rotation, not on every frame.
        currentScreenOrientation = now;
    }
}

// ---------------------------------------------------------------------------------------------
// Banner

void FacebookScript::DisposeBanner() {
    // The object stays in adView after Destroy and is freed when LoadBanner assigns the next one.
    if (adView) adView->Destroy();
}

bool FacebookScript::LoadBanner() {
    DisposeBanner();
    Log::Info("Loading Banner");
    bannerstatus = false;
    adView =
        std::make_unique<ads::BannerAd>(ads::Network::Second, AdIds::FacebookBannerId,
                                        ads::BannerSize::FullWidth(50), ads::BannerPosition::Top);
    ads::BannerAd* view = adView.get();
    view->events.loaded = [this, view] {
        currentScreenOrientation = Orientation();
        view->SetPosition(0, 1);
        view->Show();
        Log::Info("Banner loaded and is {}.", view->destroyed() ? "invalid" : "valid");
    };
    view->events.failed = [this](const std::string& error) {
        bannerstatus = false;
        Log::Info("Banner failed to load with error: {}", error);
    };
    view->events.impression = [this] {
        Log::Info("Banner logged impression.");
        // Set by the impression, not by the load, so LoadBanner answers false unless the
        // impression comes before it returns.
        bannerstatus = true;
    };
    view->events.clicked = [] { Log::Info("Banner clicked."); };
    view->Load();
    // Holds until the loaded event, if that comes later, moves the banner to (0, 1).
    view->SetPosition(ads::BannerPosition::Top);
    view->Show();
    return bannerstatus;
}

void FacebookScript::SetAdViewPosition(AdViewPosition position) {
    switch (position) {
        case AdViewPosition::Custom:
            if (adView) adView->SetPosition(0, 100);
            break;
        case AdViewPosition::Top:
            if (adView) adView->SetPosition(ads::BannerPosition::Top);
            break;
        case AdViewPosition::Bottom:
            if (adView) adView->SetPosition(ads::BannerPosition::Bottom);
            break;
        default:
            return;  // not a place a banner can go
    }
    // Recorded even with no banner; a value outside the enum returns before this and keeps the
    // last place.
    currentAdViewPosition = position;
}

// Steps in a ring: Custom, Top, Bottom, then Custom again.
void FacebookScript::ChangePosition() {
    switch (currentAdViewPosition) {
        case AdViewPosition::Custom:
            SetAdViewPosition(AdViewPosition::Top);
            break;
        case AdViewPosition::Top:
            SetAdViewPosition(AdViewPosition::Bottom);
            break;
        case AdViewPosition::Bottom:
            SetAdViewPosition(AdViewPosition::Custom);
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Interstitial and rewarded video

void FacebookScript::Retire(std::unique_ptr<ads::FullScreenAd>& ad) {
    // DisposeClosed leaves its ad in the list, so this sweep is where such an ad is freed.
    std::erase_if(onScreen_, [](const auto& a) { return !a->onScreen() || a->disposed(); });
    if (ad && ad->onScreen()) onScreen_.push_back(std::move(ad));
    // After the move above ad is null, so only an ad that is off screen is disposed.
    if (ad) ad->Dispose();
}

// Runs inside the ad's own closed event, so it disposes without deleting: deleting the ad would
// destroy the callback in mid-run.
void FacebookScript::DisposeClosed(ads::FullScreenAd* closed) {
    if (closed) closed->Dispose();
}

void FacebookScript::LoadInterstitial() {
    Log::Info("Loading interstitial ad...");
    Retire(interstitialAd);
    interstitialAd = std::make_unique<ads::FullScreenAd>(
        ads::Network::Second, ads::Format::Interstitial, AdIds::FacebookIniterstitialId);
    // Callbacks capture this pointer, not the member, because ShowInterstitial puts the next ad in
    // interstitialAd while this one may still be open.
    ads::FullScreenAd* ad = interstitialAd.get();
    ads::FullScreenEvents& e = ad->events;
    e.loaded = [this, ad] {
        Log::Info("Interstitial ad loaded.");
        didInterstitialClose = false;
        isInterstitialLoaded = true;
        Log::Info("Ad loaded and is {}. Click show to present!",
                  ad->disposed() ? "invalid" : "valid");
    };
    e.failed = [](const std::string& error) {
        Log::Info("Interstitial ad failed to load with error: {}", error);
        Log::Info("Interstitial ad failed.: {}", error);
    };
    e.opened = [] { Log::Info("Interstitial ad logged impression."); };
    e.clicked = [] { Log::Info("Interstitial ad clicked."); };
    e.closed = [this, ad] {
        Log::Info("Interstitial ad did close.");
        didInterstitialClose = true;
        DisposeClosed(ad);
    };
    e.destroyedWithoutClose = [this] {
        // Skips the messages when a close has been recorded since the last load.
        if (didInterstitialClose) return;
        Log::Info("Interstitial activity destroyed without being closed first.");
        Log::Info("Game should resume.");
    };
    ad->Load();
}

void FacebookScript::LoadRewardedVideo() {
    Log::Info("Loading rewardedVideo ad...");
    Retire(rewardedVideoAd);
    rewardedVideoAd = std::make_unique<ads::FullScreenAd>(
        ads::Network::Second, ads::Format::Rewarded, AdIds::FacebookRewardedId);
    ads::FullScreenAd* ad = rewardedVideoAd.get();
    ads::FullScreenEvents& e = ad->events;
    e.loaded = [this, ad] {
        Log::Info("RewardedVideo ad loaded.");
        didRewardedClose = false;
        isRewardedLoaded = true;
        Log::Info("Ad loaded and is {}. Click show to present!",
                  ad->disposed() ? "invalid" : "valid");
    };
    e.failed = [](const std::string& error) {
        Log::Info("RewardedVideo ad failed to load with error: {}", error);
        Log::Info("RewardedVideo ad failed to load. Check console for details.");
    };
    e.opened = [] { Log::Info("RewardedVideo ad logged impression."); };
    e.clicked = [] { Log::Info("RewardedVideo ad clicked."); };
    // Validation is only logged; no reward is granted here.
    e.rewardValidated = [] { Log::Info("Rewarded video ad validated by server"); };
    e.rewardNotValidated = [] {
        Log::Info("Rewarded video ad not validated, or no response from server");
    };
    e.closed = [this, ad] {
        Log::Info("Rewarded video ad did close.");
        didRewardedClose = true;
        DisposeClosed(ad);
    };
    e.destroyedWithoutClose = [this] {
        if (didRewardedClose) return;
        Log::Info("Rewarded video activity destroyed without being closed first.");
        Log::Info("Game should resume. User should not get a reward.");
    };
    ad->Load();
}

bool FacebookScript::ShowInterstitial() {
    if (isInterstitialLoaded) {
        interstitialstatus = interstitialAd && interstitialAd->Show();
        // Cleared whatever Show answered and before the next load, whose loaded event sets it
        // again; clearing it afterwards could wipe out the new ad's flag.
        isInterstitialLoaded = false;
    } else {
        Log::Info("Ad not loaded. load to request an ad.");
        interstitialstatus = false;
    }
    // Runs even when nothing was ready. A first call with no ad loaded returns false and starts a
    // load; once that succeeds, the next call can show it.
    LoadInterstitial();
    return interstitialstatus;
}

bool FacebookScript::ShowRewardedVideo() {
    if (isRewardedLoaded) {
        rewardedstatus = rewardedVideoAd && rewardedVideoAd->Show();
        isRewardedLoaded = false;
    } else {
        Log::Info("Ad not loaded. Click load to request an ad.");
        rewardedstatus = false;
    }
    // The answer was stored before this load, so it still tells of the ad just shown.
    LoadRewardedVideo();
    return rewardedstatus;
}
