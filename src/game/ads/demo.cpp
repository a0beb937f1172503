// The ad test panel.
#include "game/ads/demo.h"

#include "game/ads/ads.h"
#include "platform/core/debug_menu.h"
#include "platform/ui/ui.h"

namespace {
// Adds a section to the debug overlay while the panel is active and turns a picked choice into a
// call on the ads manager. OnEnable builds the choice lists and binds each to a handler, which
// receives the index of the choice. The handlers that act look the manager up on every call and do
// nothing without one. OnDisable takes the section away again.
const char* StoreName(APKFor a) {
    return a == APKFor::Amazon ? "Amazon" : "Android";
}
}  // namespace

void Demo::Start() {
    if (Ads* a = Ads::Calling.get())
        if (Text* t = apkText.get()) t->SetText(StoreName(a->apkFor));
}

void Demo::OnEnable() {
    DebugSection s;
    s.title = "Ad test panel";
    Ads* a = Ads::Calling.get();
    // Read once here, so the line does not change while the section is up.
    s.lines.push_back(std::string("Build: ") + (a ? StoreName(a->apkFor) : "no ads manager"));
    Ref<Demo> self(this);
    // Wraps a member function as a callback; the Ref is tested on each call, so a choice made
    // after the panel is gone does nothing.
    auto call = [self](void (Demo::*op)(int)) {
        return [self, op](int v) {
            if (Demo* d = self.get()) (d->*op)(v);
        };
    };
    // The place in each list is the case number in its handler: "main rewarded" is entry 4 and
    // runs ShowAdmobRewardedAd. Reorder both together.
    s.choices.push_back({"Full-screen ads",
                         {"-", "main interstitial", "second interstitial", "video interstitial",
                          "main rewarded", "second rewarded", "video rewarded"},
                         call(&Demo::DropDownForIndividualAds)});
    // Entry 0 acts here, unlike the dash in the other lists.
    s.choices.push_back({"Banners",
                         {"hide all", "main banner", "second banner", "medium rectangle"},
                         call(&Demo::DropDownForBanners)});
    // The order differs from the first list: second is 1, video 2 and main 3.
    s.choices.push_back({"Rewarded videos",
                         {"-", "second", "video", "main"},
                         call(&Demo::DropDownForRewardedvideos)});
    s.choices.push_back({"Manager",
                         {"-", "ShowAds", "Show_Rating", "More_Games", "OnRatePopUp"},
                         call(&Demo::DropDownForGamingBuddy)});
    s.choices.push_back({"In-house ads", {"-"}, call(&Demo::DropDownForInHouseAds)});
    section_ = DebugMenu::Add(std::move(s));
}

void Demo::OnDisable() {
    DebugMenu::Remove(section_);
    section_ = 0;
}

void Demo::DropDownForIndividualAds(int value) {
    Ads* a = Ads::Calling.get();
    if (!a) return;
    switch (value) {
        case 1:
            a->ShowAdMobInterstitial();
            break;
        case 2:
            a->ShowFacebookInterstitial();
            break;
        case 3:
            a->ShowVideoAd();
            break;
        case 4:
            a->ShowAdmobRewardedAd();
            break;
        case 5:
            a->ShowFacebookRewarded();
            break;
        case 6:
            a->ShowVideoRewardedAd();
            break;
        default:
            break;
    }
}

void Demo::DropDownForBanners(int value) {
    Ads* a = Ads::Calling.get();
    if (!a) return;
    switch (value) {
        // Three calls, because Ads::HideBanner would leave the medium rectangle up.
        case 0:
            a->HideFacebookBanner();
            a->HideAdmobBanner();
            a->HideAdmobNative();
            break;
        case 1:
            a->ShowAdmobBanner();
            break;
        case 2:
            a->ShowFacebookBanner();
            break;
        case 3:
            a->ShowAdmobNative();
            break;
        default:
            break;
    }
}

void Demo::DropDownForRewardedvideos(int value) {
    Ads* a = Ads::Calling.get();
    if (!a) return;
    switch (value) {
        case 1:
            a->ShowFacebookRewarded();
            break;
        case 2:
            a->ShowVideoRewardedAd();
            break;
        case 3:
            a->ShowAdmobRewardedAd();
            break;
        default:
            break;
    }
}

void Demo::DropDownForGamingBuddy(int value) {
    Ads* a = Ads::Calling.get();
    if (!a) return;
    switch (value) {
        case 1:
            // Goes through the purchase check, which the single-format choices above skip.
            a->ShowAds();
            break;
        case 2:
            a->Show_Rating();
            break;
        case 3:
            a->More_Games();
            break;
        case 4:
            a->OnRatePopUp();
            break;
        default:
            break;
    }
}

void Demo::DropDownForInHouseAds(int) {}
