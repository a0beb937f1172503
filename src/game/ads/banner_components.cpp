// The banner placement components.
#include "game/ads/banner_components.h"

#include "game/ads/ads.h"

// Ties banner requests to component lifetimes: each method looks up the shared ads manager and
// does nothing when there is none.
void Banner::Start() {
    if (Ads* a = Ads::Calling.get()) a->ShowAdmobBanner();
}

void Banner::OnDisable() {
    if (Ads* a = Ads::Calling.get()) a->HideAdmobBanner();
}

void BannerScript::Start() {
    Ads* a = Ads::Calling.get();
    if (!a) return;
    a->ShowAdmobBanner();
    a->CreateNewAdmobBanner(ads::BannerSize::Smart(), ads::BannerPosition::Center);
    a->CreateNewAdmobBanner(ads::BannerSize::MediumRectangle(), ads::BannerPosition::TopLeft);
}

void NativeAdsController::OnEnable() {
    Ads* a = Ads::Calling.get();
    if (!a) return;
    a->HideAdmobBanner();
    a->ShowAdmobNative();
}

void NativeAdsController::OnDisable() {
    Ads* a = Ads::Calling.get();
    if (!a) return;
    a->HideAdmobNative();
    // Hiding left the earlier banner alive, but this destroys it and requests a fresh one of the
    // stored kind.
    a->ShowAdmobBanner();
}
