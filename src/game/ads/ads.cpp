// The ads manager.
#include "game/ads/ads.h"

#include "game/ads/ad_ids.h"
#include "game/ads/admob_script.h"
#include "game/ads/facebook_script.h"
#include "game/ads/google_analytics.h"
#include "game/ads/video_ads_script.h"
#include "game/persistence/pref_keys.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

// Routes the game's ad requests to the network adapters that are present and skips those that are
// not. Awake registers the first manager and stores the banner kind, Start requests the first
// full-screen ads, and the chains of Show calls then try one source after another until one
// reports success. ShowAdmobBanner reads the stored kind to choose what to request. The answer to
// the rating prompt comes back through a listener that lives from OnEnable to OnDisable.
void Ads::Awake() {
    if (Calling) return;  // a later copy stays, unregistered
    Calling = Ref<Ads>(this);
    world().DontDestroyOnLoad(gameObject());
    AmazonBuild = apkFor == APKFor::Amazon;
    // The stored kind is one above the BannerType value: Banner (0) becomes 1, CustomNative (2)
    // becomes 3. A type outside the enum stores 0, for which ShowAdmobBanner requests nothing.
    int kind = 0;
    switch (bannerType) {
        case BannerType::CustomNative:
            kind = 3;
            break;
        case BannerType::SmartBanner:
            kind = 2;
            break;
        case BannerType::Banner:
            kind = 1;
            break;
    }
    // Written whenever a manager registers, so a kind chosen through ShowAdmobSmartBanner lasts
    // only until the next launch.
    SetPref(PrefKeys::kBanner, kind);
}

void Ads::Start() {
    PathOnStore = apkFor == APKFor::Amazon ? AdIds::AmazonStoreURL : AdIds::AndroidStoreURL;
    // The method is named by a string, so the compiler will not notice if OnRatePopUp is renamed.
    Invoke("OnRatePopUp", kRatePromptDelay);
    world().application().sleepTimeout = -1;
    // Ask early, so the first ShowAds finds ads loaded.
    if (AdmobScript* main = AdmobScript::instance.get()) {
        main->RequestInterstitial();
        main->RequestRewardBasedVideo();
    }
    if (FacebookScript* second = FacebookScript::instance.get()) {
        second->LoadInterstitial();
        second->LoadRewardedVideo();
    }
}

void Ads::OnEnable() {
    // The listener holds a Ref and checks it on each call, so an answer that comes after the
    // manager is gone is dropped.
    rateListener_ = popups::RateCompleted().Add([ref = Ref<Ads>(this)](popups::RateState s) {
        if (Ads* self = ref.get()) self->OnRateUSPopupComplete(s);
    });
}

void Ads::OnDisable() {
    popups::RateCompleted().Remove(rateListener_);
    rateListener_ = 0;
}

bool Ads::AdsStatus() const {
    return GetPref(PrefKeys::kAdsStatus) != 0;
}

void Ads::SetAdsStatus(bool value) {
    SetPref(PrefKeys::kAdsStatus, value ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Full-screen ads in their orders

void Ads::ShowAds() {
    // The purchase flag is tested only on this path; ShowRewardedVideo enters the same chain
    // without it.
    if (GetPref(PrefKeys::kAdspurchased) != 0) return;
    if (AmazonBuild) {
        ShowVideoAd();
        return;
    }
    AndroidRewardedSet();
}

void Ads::ShowRewardedVideo() {
    AndroidRewardedSet();
}

// Each || stops at the first true. With no main interstitial loaded but a second one ready, the
// second is shown and the remaining four are not tried. A failed try can still have an effect: the
// second network's methods and the main rewarded one start a new load.
void Ads::AndroidRewardedSet() {
    ShowAdMobInterstitial() || ShowFacebookInterstitial() || ShowAdmobRewardedAd() ||
        ShowFacebookRewarded() || ShowVideoAd() || ShowVideoRewardedAd();
}

// Tries the video network first and leaves out the main rewarded ad.
void Ads::IosAds() {
    ShowVideoAd() || ShowFacebookInterstitial() || ShowAdMobInterstitial() ||
        ShowVideoRewardedAd() || ShowFacebookRewarded();
}

// The three rewarded formats come before the three interstitial ones.
void Ads::IosRewardedSet() {
    ShowVideoRewardedAd() || ShowFacebookRewarded() || ShowAdmobRewardedAd() || ShowVideoAd() ||
        ShowFacebookInterstitial() || ShowAdMobInterstitial();
}

void Ads::AmazonAds() {
    ShowVideoAd();
}

bool Ads::ShowAdMobInterstitial() {
    AdmobScript* a = AdmobScript::instance.get();
    return a && a->ShowInterstitial();
}

bool Ads::ShowAdmobRewardedAd() {
    AdmobScript* a = AdmobScript::instance.get();
    return a && a->ShowRewardBasedVideo();
}

bool Ads::ShowFacebookInterstitial() {
    FacebookScript* f = FacebookScript::instance.get();
    return f && f->ShowInterstitial();
}

bool Ads::ShowFacebookRewarded() {
    FacebookScript* f = FacebookScript::instance.get();
    return f && f->ShowRewardedVideo();
}

bool Ads::ShowVideoAd() {
    return VideoAdsScript::Show(AdIds::VideoInterstitialPlacement);
}

bool Ads::ShowVideoRewardedAd() {
    return VideoAdsScript::Show(AdIds::VideoRewardedPlacement);
}

// ---------------------------------------------------------------------------------------------
// Banners

bool Ads::ShowAdmobBanner() {
    AdmobScript* a = AdmobScript::instance.get();
    if (!a) return false;
    switch (GetPref(PrefKeys::kBanner)) {
        case 1:
            return a->RequestBanner(ads::BannerSize::Standard(), bannerPosition);
        case 2:
            return a->RequestBanner(ads::BannerSize::Smart(), bannerPosition);
        case 3:
            return a->RequestCustomBanner();
        default:
            return false;
    }
}

void Ads::ShowAdmobStandardBanner() {
    SetPref(PrefKeys::kBanner, 1);
    ShowAdmobBanner();
}

void Ads::ShowAdmobSmartBanner() {
    SetPref(PrefKeys::kBanner, 2);
    ShowAdmobBanner();
}

bool Ads::ShowAdmobNative() {
    AdmobScript* a = AdmobScript::instance.get();
    return a && a->RequestCustomBanner();
}

// A medium rectangle ignores position. Other sizes add a banner without destroying the earlier
// one, and bannerView then points at the new one.
void Ads::CreateNewAdmobBanner(ads::BannerSize size, ads::BannerPosition position) {
    if (size == ads::BannerSize::MediumRectangle()) {
        ShowAdmobNative();
        return;
    }
    if (AdmobScript* a = AdmobScript::instance.get()) a->RequestNewBanner(size, position);
}

bool Ads::ShowFacebookBanner() {
    FacebookScript* f = FacebookScript::instance.get();
    return f && f->LoadBanner();
}

// The second network's banner reports true only after its impression, so the main network's
// banner is normally requested as well.
void Ads::ShowBanner() {
    if (!ShowFacebookBanner()) ShowAdmobBanner();
}

// The medium rectangle is untouched; it needs HideAdmobNative.
void Ads::HideBanner() {
    HideFacebookBanner();
    HideAdmobBanner();
}

void Ads::HideAdmobBanner() {
    if (AdmobScript* a = AdmobScript::instance.get())
        if (a->bannerView) a->bannerView->Hide();
}

void Ads::HideAdmobNative() {
    if (AdmobScript* a = AdmobScript::instance.get())
        if (a->customBannerView) a->customBannerView->Hide();
}

// Destroys the banner instead of hiding it, so showing it again means a new load.
void Ads::HideFacebookBanner() {
    if (FacebookScript* f = FacebookScript::instance.get()) f->DisposeBanner();
}

void Ads::HideGivenAdmobBanner(BannerType type) {
    if (type == BannerType::CustomNative)
        HideAdmobNative();
    else
        HideAdmobBanner();
}

// Stops later ShowAds calls; a banner already up stays.
void Ads::RemoveAds() {
    SetPref(PrefKeys::kAdspurchased, 1);
}

// ---------------------------------------------------------------------------------------------
// Links, analytics, the rating prompt

void Ads::Show_Rating() {
    // PathOnStore is a prefix set in Start, so this needs Start to have run.
    world().application().OpenURL(PathOnStore + world().application().identifier);
}

void Ads::More_Games() {
    if (AmazonBuild)
        Show_Rating();
    else
        world().application().OpenURL(AdIds::MoreGamesURL);
}

void Ads::ShowPrivacyDocument() {
    world().application().OpenURL(AdIds::PrivacyURL);
}

void Ads::LogScreen(std::string msg) {
    if (GoogleAnalytics* g = GoogleAnalytics::instance.get()) g->LogScreen(std::move(msg));
}

void Ads::OnRatePopUp() {
    popups::RateUsPopup p;
    p.title = "Like this game?";
    p.message = "Please take a moment to rate it. Thanks for your support!";
    p.rateLabel = "Rate Now";
    p.laterLabel = "Later";
    p.declineLabel = "";
    p.link = PathOnStore + world().application().identifier;
    popups::ShowRateUs(p);
}

void Ads::OnRateUSPopupComplete(popups::RateState state) {
    switch (state) {
        case popups::RateState::Rated:
            Log::Info("Rate Button pressed");
            break;
        case popups::RateState::RemindLater:
            Log::Info("Remind Button pressed");
            break;
        case popups::RateState::Declined:
            Log::Info("Declined Button pressed");
            break;
    }
}
