// The second ad network's adapter: a 50-high banner at the top, bottom or a custom height, an
// interstitial and a rewarded video, each loaded again right after every show.
#pragma once

#include <memory>
#include <vector>

#include "platform/ads/ads.h"
#include "platform/core/scene_object.h"

enum class AdViewPosition { Custom = 0, Top = 1, Bottom = 2 };
enum class ScreenOrientation { Landscape = 0, Portrait = 1 };

class FacebookScript : public Component {
  public:
    static inline Ref<FacebookScript> instance;

    std::unique_ptr<ads::FullScreenAd> interstitialAd, rewardedVideoAd;
    bool isInterstitialLoaded = false, isRewardedLoaded = false;
    bool didInterstitialClose = false, didRewardedClose = false;
    std::unique_ptr<ads::BannerAd> adView;
    AdViewPosition currentAdViewPosition = AdViewPosition::Top;
    ScreenOrientation currentScreenOrientation = ScreenOrientation::Landscape;
    bool bannerstatus = false, interstitialstatus = false, rewardedstatus = false;

    void Awake() override;
    // Watches the screen's orientation, as a layout change would tell it.
    void Update() override;
    void OnDestroy() override;

    bool LoadBanner();
    void DisposeBanner();
    void SetAdViewPosition(AdViewPosition position);
    void ChangePosition();
    void LoadInterstitial();
    void LoadRewardedVideo();
    bool ShowInterstitial();
    bool ShowRewardedVideo();

  private:
    ScreenOrientation Orientation() const;
    void Retire(std::unique_ptr<ads::FullScreenAd>& ad);
    // The closed ad, disposed once its close has been heard (the fresh one stays).
    void DisposeClosed(ads::FullScreenAd* closed);
    std::vector<std::unique_ptr<ads::FullScreenAd>> onScreen_;
};
