// The ad network kits: three simulated networks (a main one, a second one, a video one) behind
// small interfaces of their own, and one engine system that plays all of them. Fill, latency and
// failure messages come from the build configuration; a seeded generator decides, so a run
// replays the same for the same seed. Every callback arrives on the main thread in a later
// frame, never inside the call that asked. Full-screen ads are drawn over everything, pause the
// scaled time and mute the music while open; banners are drawn at their sizes and places.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/world.h"

namespace ads {

enum class Network { Main = 0, Second = 1, Video = 2 };
enum class Format { Banner = 0, Interstitial = 1, Rewarded = 2 };

// How one network serves one format.
struct FormatSimulation {
    float fillRate = 1;       // share of loads that get an ad [0..1]
    float latencyMin = 0.5f;  // real seconds a load takes, drawn in [min, max] [0..60]
    float latencyMax = 0.5f;
    std::vector<std::string> failures{"No fill"};  // messages of failed loads, one drawn each time
};

struct NetworkSimulation {
    std::string name;          // shown on the network's panels and banners
    float initSeconds = 0.2f;  // real seconds until initialisation completes [0..60]
    bool supported = true;     // the video network: whether this platform has it
    FormatSimulation formats[3];
    // Video network placements: id -> the format it serves.
    std::vector<std::pair<std::string, Format>> placements;
};

struct Simulation {
    uint64_t seed = 0;             // 0: the run's seed
    float countdownSeconds = 5;    // real seconds before a full-screen ad may close [0..120]
    float popupAnswerSeconds = 3;  // headless runs: a pop-up takes its "later" answer after this
    NetworkSimulation networks[3];

    // The defaults: every network fills every format in half a second.
    static Simulation Default();
    // Reads an "adSimulation" object over the defaults; messages name `label` and the JSON
    // pointer of what is wrong. False (and `out` untouched) on any error.
    static bool Parse(const nlohmann::json& j, const std::string& label, Simulation& out,
                      std::vector<std::string>& errors);
};

// Sizes in the networks' units (density-independent points; see AdSystem::pixelsPerUnit).
struct BannerSize {
    int width = 320, height = 50;
    bool fullWidth = false;  // the width of the screen, the height chosen by the screen's height
    bool operator==(const BannerSize&) const = default;
    static BannerSize Standard() { return {320, 50, false}; }
    static BannerSize Smart() { return {0, 0, true}; }
    static BannerSize MediumRectangle() { return {300, 250, false}; }
    static BannerSize FullWidth(int height) { return {0, height, true}; }
};

enum class BannerPosition {
    Top,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    Center,
    Custom
};

struct BannerEvents {
    std::function<void()> loaded;
    std::function<void(const std::string&)> failed;
    std::function<void()> impression;  // first drawn after loading
    std::function<void()> clicked;     // a tap on it: the player leaves for the advertiser
    std::function<void()> closed;      // the player is back from the advertiser's page
};

struct AdState;  // kit-private

// A banner view of the main or the second network.
class BannerAd {
  public:
    BannerAd(Network network, std::string unitId, BannerSize size, BannerPosition position);
    // At x, y units from the screen's top-left corner.
    BannerAd(Network network, std::string unitId, BannerSize size, int x, int y);
    ~BannerAd();
    BannerAd(const BannerAd&) = delete;
    BannerAd& operator=(const BannerAd&) = delete;

    BannerEvents events;

    void Load();
    void Show();
    void Hide();
    void SetPosition(BannerPosition position);
    void SetPosition(int x, int y);
    // Gone for good: not drawn, no further events.
    void Destroy();
    bool IsLoaded() const;
    bool visible() const;
    bool destroyed() const;
    const std::string& unitId() const;
    BannerSize size() const;

  private:
    std::shared_ptr<AdState> s_;
};

struct FullScreenEvents {
    std::function<void()> loaded;
    std::function<void(const std::string&)> failed;
    std::function<void()> opened;   // on screen: the impression
    std::function<void()> clicked;  // a tap on the panel
    std::function<void()> closed;
    std::function<void()> rewarded;  // rewarded formats, once watched to the end
    // Rewarded formats of the second network: the server's verdict on the reward, after close.
    std::function<void()> rewardValidated;
    std::function<void()> rewardNotValidated;
    // The panel went away without being closed (the application was sent to the background).
    std::function<void()> destroyedWithoutClose;
};

// An interstitial or a rewarded ad of the main or the second network.
class FullScreenAd {
  public:
    FullScreenAd(Network network, Format format, std::string unitId);
    ~FullScreenAd();
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    FullScreenEvents events;

    void Load();
    bool IsLoaded() const;  // loaded and not yet shown
    bool onScreen() const;  // shown and not yet closed
    // Shows a loaded ad; false (nothing shown) when it is not loaded or another ad is on screen.
    bool Show();
    // No further events; an ad on screen stays until closed.
    void Dispose();
    bool disposed() const;
    const std::string& unitId() const;

  private:
    std::shared_ptr<AdState> s_;
};

// Initialising the main and the second network; `done` comes in a later frame.
void Initialize(Network network, std::function<void()> done = {});
bool IsInitialized(Network network);

// The video network: placements that load themselves once it is initialised and again after
// each show.
namespace video {
enum class ShowResult { Failed, Skipped, Finished };
bool IsSupported();
bool IsInitialized();
void Initialize(const std::string& gameId, bool testMode);
bool IsReady(const std::string& placementId);
// Shows a ready placement; `result` comes when it ends (Failed at once, in the next frame, when
// it is not ready or another ad is on screen).
void Show(const std::string& placementId, std::function<void(ShowResult)> result);
}  // namespace video

class Presenter;

// The simulation: pending callbacks, the networks' state, the panels and banners on screen.
class AdSystem : public EngineSystem {
  public:
    explicit AdSystem(World& world, Simulation simulation = Simulation::Default());
    ~AdSystem() override;

    // The current world's system; nullptr when it has none (every kit call then fails quietly:
    // loads fail with "no ad network", shows answer false).
    static AdSystem* Current();

    const Simulation& simulation() const { return sim_; }
    // Tests script the networks mid-run through it.
    Simulation& simulation() { return sim_; }
    World& world() { return world_; }

    // Runs `callback` in the Update phase of a later frame, at least `seconds` of real time from
    // now.
    void Post(std::function<void()> callback, float seconds = 0);
    // Screen pixels per network unit: a phone screen is about 360 units high.
    float pixelsPerUnit() const;
    // Whether a full-screen ad is on screen.
    bool fullScreenOpen() const;
    // Closes the full-screen ad on screen as its close button would (scripts; the debug panel).
    void CloseFullScreen();

    // Kit internals.
    float Roll();  // uniform 0..1 from the ads' own generator
    uint64_t nextId() { return ++ids_; }
    Presenter& presenter() { return *presenter_; }
    bool networkInitialized[3] = {false, false, false};
    std::string videoGameId;
    bool videoTestMode = false;

    void Update() override;
    void ApplicationPause(bool paused) override;
    void Shutdown() override;

  private:
    struct Pending {
        std::function<void()> callback;
        double due;     // real seconds since start
        int64_t frame;  // the frame that posted it: never run in that frame
    };
    World& world_;
    Simulation sim_;
    std::mt19937_64 rng_;
    std::vector<Pending> pending_, running_;
    std::unique_ptr<Presenter> presenter_;
    uint64_t ids_ = 0;
};

}  // namespace ads
