// The frame cost of the advertising and analytics machinery: the ads manager and its adapters
// with a banner on screen, and 8 screen views in flight to a server that never answers (a socket
// that listens and never accepts, so each connection waits for its answer). The HTTP timeout is
// long, so every iteration polls all 8.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "game/ads/ad_ids.h"
#include "game/ads/admob_script.h"
#include "game/ads/ads.h"
#include "game/ads/facebook_script.h"
#include "game/ads/google_analytics.h"
#include "game/ads/video_ads_script.h"
#include "game/types.h"
#include "platform/ads/ads.h"
#include "platform/core/log.h"
#include "platform/net/http.h"
#include "platform/storage/preference_system.h"
#include "platform/ui/ui.h"
#include "support/allocation_counter.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// Listens on 127.0.0.1 and never accepts: the kernel completes the handshakes and the requests
// sit unanswered.
struct SilentServer {
    int fd = -1, port = 0;
    SilentServer() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, 64);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~SilentServer() { close(fd); }
};

struct AdsFrame {
    SilentServer server;
    std::string dataDir;
    World world;
    ads::AdSystem* ads = nullptr;
    HttpClient* http = nullptr;

    explicit AdsFrame(int requests) {
        RegisterAllTypes();
        world.application().headless = true;
        char dir[] = "/tmp/brakka-bench-ads-XXXXXX";
        if (mkdtemp(dir)) dataDir = dir;
        world.application().persistentDataPath = dataDir;
        world.AddSystem<PreferenceSystem>(dataDir + "/prefs.sqlite3");  // the banner kind
        world.AddSystem<UiInput>();
        ads::Simulation sim = ads::Simulation::Default();
        sim.seed = 3;
        ads = &world.AddSystem<ads::AdSystem>(world, sim);
        HttpSettings settings;
        settings.timeoutSeconds = 300;
        http = &world.AddSystem<HttpClient>(settings);
        AdIds::AnalyticsEndpoint = "http://127.0.0.1:" + std::to_string(server.port) + "/collect";
        AdIds::VideoAdGameId = "1";
        AdIds::VideoInterstitialPlacement = "video";
        SceneObject& manager = world.CreateObject("AdsManager");
        manager.AddComponent<Ads>();
        manager.AddComponent<AdmobScript>();
        auto* analytics = manager.AddComponent<GoogleAnalytics>();
        SceneObject& networks = world.CreateObject("AdNetworks");
        networks.AddComponent<FacebookScript>();
        networks.AddComponent<VideoAdsScript>();
        for (int i = 0; i < 60; ++i) world.Frame(kStep);
        Ads::Calling->ShowAdmobBanner();
        for (int i = 0; i < 120; ++i) world.Frame(kStep);  // loads land, the banner is drawn
        for (int i = 0; i < requests; ++i) analytics->LogScreen("Level " + std::to_string(i));
        for (int i = 0; i < 30; ++i) world.Frame(kStep);  // connected, requests sent
    }
    ~AdsFrame() {
        world.Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
};

void BM_AdsAndAnalyticsFrame(benchmark::State& state) {
    LogCapture quiet;
    AdsFrame f(static_cast<int>(state.range(0)));
    const long before = gAllocations;
    int64_t frames = 0;
    for (auto _ : state) {
        f.world.Frame(kStep);
        ++frames;
    }
    state.counters["in_flight"] = static_cast<double>(f.http->inFlight());
    state.counters["banners_drawn"] = static_cast<double>(
        f.world.Find("AdBanners") ? f.world.Find("AdBanners")->transform().childCount() : 0);
    state.counters["allocs_per_frame"] = static_cast<double>(gAllocations - before) /
                                         static_cast<double>(std::max<int64_t>(1, frames));
}
BENCHMARK(BM_AdsAndAnalyticsFrame)->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond);

// The two systems alone: the simulation with its banner, and the HTTP poll.
void BM_AdsAndHttpSystems(benchmark::State& state) {
    LogCapture quiet;
    AdsFrame f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        f.ads->Update();
        f.http->Update();
    }
    state.counters["in_flight"] = static_cast<double>(f.http->inFlight());
}
BENCHMARK(BM_AdsAndHttpSystems)->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
