// The main ad network's adapter: standard, smart and medium-rectangle banners, an interstitial
// and a rewarded video, each kept loading or loaded, shown on request, its callbacks logged.
#pragma once

#include <memory>
#include <vector>

#include "platform/ads/ads.h"
#include "platform/core/scene_object.h"

class AdmobScript : public Component {
  public:
    static inline Ref<AdmobScript> instance;

    ads::BannerAd* bannerView = nullptr;        // current standard or smart banner
    ads::BannerAd* customBannerView = nullptr;  // current medium rectangle
    std::unique_ptr<ads::FullScreenAd> interstitial;
    static inline std::unique_ptr<ads::FullScreenAd> rewardedAd;
    // Every banner view this adapter ever made, destroyed ones too.
    std::vector<std::unique_ptr<ads::BannerAd>> banners;
    bool interstatialstatus = false, rewardedstatus = false;  // the last show's answer
    // A banner of that kind has loaded and has not since failed, closed or sent the player away.
    bool bannerstatus = false, nativebannerstatus = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    bool RequestBanner(ads::BannerSize size, ads::BannerPosition position);
    bool RequestNewBanner(ads::BannerSize size, ads::BannerPosition position);
    bool RequestCustomBanner();
    void RequestInterstitial();
    bool ShowInterstitial();
    void RequestRewardBasedVideo();
    bool ShowRewardBasedVideo();

    void DestroyBanner();
    void DestroyCustomBanner();
    void DestroyAllBanners();
    void HideBanner();
    void HideCustomBanner();
    void ShowBanner();
    void ShowCustomBanner();

  private:
    ads::BannerAd& NewBanner(std::unique_ptr<ads::BannerAd> view, bool& status);
    // A full-screen ad replaced while it is on screen lives on until it closes, so its close is
    // still heard.
    void Retire(std::unique_ptr<ads::FullScreenAd> ad);
    std::vector<std::unique_ptr<ads::FullScreenAd>> onScreen_;
};
