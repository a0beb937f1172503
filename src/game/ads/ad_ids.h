// The build's configuration strings: ad unit and placement ids, the video network's game id,
// the analytics property, the store and document addresses. Their values come from the build
// configuration (content/config/build.json, or --config), never from the code.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class AdIds {
  public:
    static inline std::string AdmobBannerId;
    static inline std::string AdmobInterstitialId;
    static inline std::string AdmobRewarded;
    static inline std::string VideoAdGameId;
    static inline std::string FacebookBannerId;
    static inline std::string FacebookIniterstitialId;
    static inline std::string FacebookRewardedId;
    static inline std::string propertyID;
    static inline std::string MoreGamesURL;
    static inline std::string PrivacyURL;

    // The video network's two placements (interstitial videos, rewarded videos).
    static inline std::string VideoInterstitialPlacement;
    static inline std::string VideoRewardedPlacement;
    // The app-page address prefixes of the two stores; the application id follows them.
    static inline std::string AndroidStoreURL;
    static inline std::string AmazonStoreURL;
    // The analytics collection endpoint (an http or https address ending in /collect) and the
    // account number its hits carry.
    static inline std::string AnalyticsEndpoint;
    static inline std::string AnalyticsAccount;

    // Reads the "AdIds" and "analytics" objects of a build configuration. Every entry is
    // checked (kind, length, addresses http or https); messages name `label` and the JSON
    // pointer. On any error nothing changes and false is returned.
    static bool Load(const nlohmann::json& config, const std::string& label,
                     std::vector<std::string>& errors);
};
