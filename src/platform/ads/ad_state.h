// What the kits keep of one ad, shared between the handle the game holds, the callbacks in
// flight and the panel on screen. Private to platform/ads.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ads/ads.h"

namespace ads {

struct AdState {
    enum class Phase { Idle, Loading, Loaded, Failed, Showing, Done };

    Network network = Network::Main;
    Format format = Format::Interstitial;
    std::string unitId;
    Phase phase = Phase::Idle;
    uint64_t loadToken = 0;  // a newer load makes the answer of an older one void
    bool disposed = false;
    BannerAd* banner = nullptr;          // the handle whose events are fired, while it lives
    FullScreenAd* fullScreen = nullptr;  // likewise
    // Video placements: the result of the show on screen, and the placement's id.
    std::function<void(video::ShowResult)> videoResult;
    std::string placement;

    // Banners.
    BannerSize size;
    BannerPosition position = BannerPosition::Bottom;
    int x = 0, y = 0;  // units from the top-left corner, for Custom
    bool shown = true;
    bool impressionSent = false;

    bool live() const { return !disposed; }
};

// Starts a load that answers after the network's latency with a fill or one of its failures.
void StartLoad(const std::shared_ptr<AdState>& s);
// Fires an event of the handle of `s` (if it still has one) in a later frame.
void PostBannerEvent(const std::shared_ptr<AdState>& s, std::function<void(BannerEvents&)> fire,
                     float seconds = 0);
void PostFullScreenEvent(const std::shared_ptr<AdState>& s,
                         std::function<void(FullScreenEvents&)> fire, float seconds = 0);

}  // namespace ads
