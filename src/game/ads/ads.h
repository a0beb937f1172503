// The ads manager: the one place the game asks for full-screen ads, banners and store links. It
// lives for the whole run, tries the networks in a fixed order, keeps the banner kind and the
// remove-ads flag in the preference store and prompts for a rating shortly after launch.
#pragma once

#include <string>

#include "platform/ads/ads.h"
#include "platform/ads/popups.h"
#include "platform/core/scene_object.h"

enum class BannerType { Banner = 0, SmartBanner = 1, CustomNative = 2 };
enum class APKFor { Android = 0, Amazon = 1 };

class Ads : public Component {
  public:
    static inline Ref<Ads> Calling;
    static Component* CallingComponent() { return Calling.get(); }

    static constexpr float kRatePromptDelay = 2.5f;  // scaled seconds after the start

    APKFor apkFor = APKFor::Android;
    bool AmazonBuild = false;
    BannerType bannerType = BannerType::Banner;
    ads::BannerPosition bannerPosition = ads::BannerPosition::Bottom;
    std::string PathOnStore;

    bool AdsStatus() const;
    void SetAdsStatus(bool value);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void ShowAds();
    void ShowRewardedVideo();
    void AndroidRewardedSet();
    void IosAds();
    void IosRewardedSet();
    void AmazonAds();
    bool ShowAdMobInterstitial();
    bool ShowAdmobRewardedAd();
    bool ShowFacebookInterstitial();
    bool ShowFacebookRewarded();
    bool ShowVideoAd();
    bool ShowVideoRewardedAd();
    bool ShowAdmobBanner();
    void ShowAdmobStandardBanner();
    void ShowAdmobSmartBanner();
    bool ShowAdmobNative();
    void CreateNewAdmobBanner(ads::BannerSize size, ads::BannerPosition position);
    bool ShowFacebookBanner();
    void ShowBanner();
    void HideBanner();
    void HideAdmobBanner();
    void HideAdmobNative();
    void HideFacebookBanner();
    void HideGivenAdmobBanner(BannerType type);
    void RemoveAds();
    void Show_Rating();
    void More_Games();
    void ShowPrivacyDocument();
    void LogScreen(std::string msg);
    void OnRatePopUp();
    void OnRateUSPopupComplete(popups::RateState state);

  private:
    int rateListener_ = 0;
};
