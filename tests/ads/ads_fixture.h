// Worlds with the simulated ad networks scripted per test: fill, latency and countdown set in
// code, the ids of the build set by hand, and the ads manager with its adapters as the shipped
// prefabs hold them.
#pragma once

#include <functional>
#include <string>

#include "game/ads/ad_ids.h"
#include "game/ads/ads.h"
#include "platform/ads/ads.h"
#include "platform/storage/preference_system.h"
#include "platform/ui/ui.h"
#include "support/test_world.h"

class AdsWorld : public TestWorld {
  protected:
    AdsWorld() {
        world.AddSystem<PreferenceSystem>(dataDir / "prefs.sqlite3");
        world.AddSystem<UiInput>();
        AdIds::AdmobBannerId = "main/banner";
        AdIds::AdmobInterstitialId = "main/interstitial";
        AdIds::AdmobRewarded = "main/rewarded";
        AdIds::VideoAdGameId = "1234567";
        AdIds::VideoInterstitialPlacement = "video";
        AdIds::VideoRewardedPlacement = "rewardedVideo";
        AdIds::FacebookBannerId = "1_1";
        AdIds::FacebookIniterstitialId = "1_2";
        AdIds::FacebookRewardedId = "1_3";
        AdIds::propertyID = "UA-1-1";
        AdIds::AndroidStoreURL = "https://store.example/details?id=";
        AdIds::AmazonStoreURL = "https://amazon.example/android?p=";
        AdIds::MoreGamesURL = "https://store.example/developer?id=Maker";
        AdIds::PrivacyURL = "https://maker.example/privacy";
        world.application().urlOpener = [this](const std::string& url) { opened.push_back(url); };
    }

    // Every network fills every format a tenth of a second after asking; ads run one second.
    static ads::Simulation Quick() {
        ads::Simulation s = ads::Simulation::Default();
        s.seed = 7;
        s.countdownSeconds = 1;
        s.popupAnswerSeconds = 1;
        for (auto& n : s.networks) {
            n.initSeconds = 0.1f;
            for (auto& f : n.formats) f.latencyMin = f.latencyMax = 0.1f;
        }
        return s;
    }
    static void Empty(ads::Simulation& s, ads::Network n, ads::Format f) {
        s.networks[static_cast<int>(n)].formats[static_cast<int>(f)].fillRate = 0;
    }

    ads::AdSystem& Networks(ads::Simulation s = Quick()) {
        system = &world.AddSystem<ads::AdSystem>(world, std::move(s));
        return *system;
    }

    // The ads manager object (persistent) and the networks object of a scene, then a second so
    // the first loads land.
    Ads& Manager(const std::string& ads = R"("apkFor": "Android")") {
        auto r = LoadSceneString(R"({ "name": "T", "objects": [
            { "id": "AdsManager", "components": [ { "type": "Ads", )" +
                                 ads + R"( }, { "type": "AdmobScript" },
                { "type": "GoogleAnalytics" } ] },
            { "id": "AdNetworks", "components": [ { "type": "FacebookScript" },
                { "type": "VideoAdsScript" } ] } ] })");
        EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        StepSeconds(1);
        return *Ads::Calling;
    }

    // The "Ad shown: ..." lines so far, without the prefix.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (auto& l : log.lines())
            if (l.text.rfind("Ad shown: ", 0) == 0) out.push_back(l.text.substr(10));
        return out;
    }

    ads::AdSystem* system = nullptr;
    std::vector<std::string> opened;
};
