// Scene-data names of the ads manager, the network adapters, the banner components, the
// no-internet notice and the ad test panel.
#include "game/ads/ads_types.h"

#include "game/ads/admob_script.h"
#include "game/ads/ads.h"
#include "game/ads/banner_components.h"
#include "game/ads/demo.h"
#include "game/ads/facebook_script.h"
#include "game/ads/google_analytics.h"
#include "game/ads/popup_view.h"
#include "game/ads/video_ads_script.h"
#include "platform/reflect/registry.h"
#include "platform/ui/ui.h"

// Binds the text names used by scene data to C++ enums, fields, methods and live instances, all in
// one Registry. Enums come first; then each component adds, as it needs, fields to be set,
// operations to be called by name and a function that fetches its shared instance. The strings are
// the contract with the scenes: a C++ member can be renamed as long as its string stays. No
// component is created here.
void RegisterAdsTypes(Registry& r) {
    // The numbers repeat those in ads.h and must change together with them.
    r.Enum<APKFor>("APKFor", {{"Android", 0}, {"Amazon", 1}});
    // These are enum values, not the kinds kept in preferences, which Ads::Awake numbers one
    // higher: SmartBanner is 1 here and 2 there.
    r.Enum<BannerType>("BannerType", {{"Banner", 0}, {"SmartBanner", 1}, {"CustomNative", 2}});
    // The registered name differs from the C++ type, so scene data has to say AdPosition.
    r.Enum<ads::BannerPosition>("AdPosition", {{"Top", 0},
                                               {"Bottom", 1},
                                               {"TopLeft", 2},
                                               {"TopRight", 3},
                                               {"BottomLeft", 4},
                                               {"BottomRight", 5},
                                               {"Center", 6}});
    // Numbered differently from AdPosition: 1 is Top here but Bottom there, so raw values can't be
    // exchanged between the two.
    r.Enum<AdViewPosition>("AdViewPosition", {{"Custom", 0}, {"Top", 1}, {"Bottom", 2}});

    // AmazonBuild and PathOnStore are not fields: Awake and Start work them out from apkFor and
    // would overwrite a value set by a scene. CreateNewAdmobBanner, which takes a size and a
    // position, has no operation. The instance function reads Ads::Calling when it is called, so
    // registration can come before a manager exists.
    r.Component<Ads>("Ads")
        .Field("apkFor", &Ads::apkFor)
        .Field("bannerType", &Ads::bannerType)
        .Field("bannerPosition", &Ads::bannerPosition)
        .Operation("ShowAds", &Ads::ShowAds)
        .Operation("ShowRewardedVideo", &Ads::ShowRewardedVideo)
        .Operation("AndroidRewardedSet", &Ads::AndroidRewardedSet)
        .Operation("IosAds", &Ads::IosAds)
        .Operation("IosRewardedSet", &Ads::IosRewardedSet)
        .Operation("AmazonAds", &Ads::AmazonAds)
        .Operation("ShowAdMobInterstitial", &Ads::ShowAdMobInterstitial)
        .Operation("ShowAdmobRewardedAd", &Ads::ShowAdmobRewardedAd)
        .Operation("ShowFacebookInterstitial", &Ads::ShowFacebookInterstitial)
        .Operation("ShowFacebookRewarded", &Ads::ShowFacebookRewarded)
        .Operation("ShowVideoAd", &Ads::ShowVideoAd)
        .Operation("ShowVideoRewardedAd", &Ads::ShowVideoRewardedAd)
        .Operation("ShowAdmobBanner", &Ads::ShowAdmobBanner)
        .Operation("ShowAdmobStandardBanner", &Ads::ShowAdmobStandardBanner)
        .Operation("ShowAdmobSmartBanner", &Ads::ShowAdmobSmartBanner)
        .Operation("ShowAdmobNative", &Ads::ShowAdmobNative)
        .Operation("ShowFacebookBanner", &Ads::ShowFacebookBanner)
        .Operation("ShowBanner", &Ads::ShowBanner)
        .Operation("HideBanner", &Ads::HideBanner)
        .Operation("HideAdmobBanner", &Ads::HideAdmobBanner)
        .Operation("HideAdmobNative", &Ads::HideAdmobNative)
        .Operation("HideFacebookBanner", &Ads::HideFacebookBanner)
        .Operation("HideGivenAdmobBanner", &Ads::HideGivenAdmobBanner)
        .Operation("RemoveAds", &Ads::RemoveAds)
        .Operation("Show_Rating", &Ads::Show_Rating)
        .Operation("More_Games", &Ads::More_Games)
        .Operation("ShowPrivacyDocument", &Ads::ShowPrivacyDocument)
        .Operation("LogScreen", &Ads::LogScreen)
        .Operation("OnRatePopUp", &Ads::OnRatePopUp)
        .Instance(&Ads::CallingComponent);

    // RequestBanner and RequestNewBanner have no operation; a scene reaches RequestBanner through
    // the Ads banner operations. The cast gives the lambda the same Component* return type as
    // Ads::CallingComponent.
    r.Component<AdmobScript>("AdmobScript")
        .Operation("RequestCustomBanner", &AdmobScript::RequestCustomBanner)
        .Operation("RequestInterstitial", &AdmobScript::RequestInterstitial)
        .Operation("ShowInterstitial", &AdmobScript::ShowInterstitial)
        .Operation("RequestRewardBasedVideo", &AdmobScript::RequestRewardBasedVideo)
        .Operation("ShowRewardBasedVideo", &AdmobScript::ShowRewardBasedVideo)
        .Operation("DestroyBanner", &AdmobScript::DestroyBanner)
        .Operation("DestroyCustomBanner", &AdmobScript::DestroyCustomBanner)
        .Operation("DestroyAllBanners", &AdmobScript::DestroyAllBanners)
        .Operation("HideBanner", &AdmobScript::HideBanner)
        .Operation("HideCustomBanner", &AdmobScript::HideCustomBanner)
        .Operation("ShowBanner", &AdmobScript::ShowBanner)
        .Operation("ShowCustomBanner", &AdmobScript::ShowCustomBanner)
        .Instance([] { return static_cast<Component*>(AdmobScript::instance.get()); });

    // SetAdViewPosition takes the AdViewPosition registered above. The lambda looks the instance
    // up on each call, so it follows the newest adapter when one takes over.
    r.Component<FacebookScript>("FacebookScript")
        .Operation("LoadBanner", &FacebookScript::LoadBanner)
        .Operation("DisposeBanner", &FacebookScript::DisposeBanner)
        .Operation("SetAdViewPosition", &FacebookScript::SetAdViewPosition)
        .Operation("ChangePosition", &FacebookScript::ChangePosition)
        .Operation("LoadInterstitial", &FacebookScript::LoadInterstitial)
        .Operation("LoadRewardedVideo", &FacebookScript::LoadRewardedVideo)
        .Operation("ShowInterstitial", &FacebookScript::ShowInterstitial)
        .Operation("ShowRewardedVideo", &FacebookScript::ShowRewardedVideo)
        .Instance([] { return static_cast<Component*>(FacebookScript::instance.get()); });

    // Has no operations: Ads reaches it through the static Show, and scenes through Ads.
    r.Component<VideoAdsScript>("VideoAdsScript")
        .Field("enableTestMode", &VideoAdsScript::enableTestMode);

    r.Component<GoogleAnalytics>("GoogleAnalytics")
        .Operation("LogScreen", &GoogleAnalytics::LogScreen)
        .Instance([] { return static_cast<Component*>(GoogleAnalytics::instance.get()); });

    // This and the next three are registered by name alone, with no settings or operations for a
    // scene to use.
    r.Component<Banner>("Banner");
    r.Component<BannerScript>("BannerScript");
    r.Component<NativeAdsController>("NativeAdsController");
    r.Component<PopupView>("PopupView");

    // Each drop-down handler takes the index of the picked choice, so the order of the choices
    // must match the cases in Demo.
    r.Component<Demo>("Demo")
        .Field("apkText", &Demo::apkText)
        .Operation("DropDownForIndividualAds", &Demo::DropDownForIndividualAds)
        .Operation("DropDownForBanners", &Demo::DropDownForBanners)
        .Operation("DropDownForRewardedvideos", &Demo::DropDownForRewardedvideos)
        .Operation("DropDownForGamingBuddy", &Demo::DropDownForGamingBuddy)
        .Operation("DropDownForInHouseAds", &Demo::DropDownForInHouseAds);
}
