// The three networks' kits over the simulation: loads that answer later with a fill or a
// failure, shows handed to the presenter, initialisation, the video network's placements.
#include <algorithm>

#include "platform/ads/ad_state.h"
#include "platform/ads/presenter.h"
#include "platform/core/log.h"

namespace ads {

namespace {

// Plays the part of the ad networks: loads are answered after a delay with a fill or a failure,
// and shows are passed to the presenter. Each ad's AdState is shared between its handle, the
// presenter and the queued callbacks, which hold it weakly and check that it is still wanted
// before they touch it. A full-screen ad must reach Loaded before Show moves it to Showing and
// opens it, and only one can be open at a time. Everything runs through the current AdSystem;
// without one, loads, events and initialisation are dropped.
const FormatSimulation* FormatOf(const AdState& s) {
    AdSystem* sys = AdSystem::Current();
    if (!sys) return nullptr;
    return &sys->simulation()
                .networks[static_cast<int>(s.network)]
                .formats[static_cast<int>(s.format)];
}

// A state has at most one handle, so one of the two calls applies. Video placements have neither,
// and for them the change of phase is the only sign of the answer.
void FireLoaded(AdState& s) {
    if (s.banner && s.banner->events.loaded) s.banner->events.loaded();
    if (s.fullScreen && s.fullScreen->events.loaded) s.fullScreen->events.loaded();
}

// The message is empty when the format has no failure texts configured.
void FireFailed(AdState& s, const std::string& message) {
    if (s.banner && s.banner->events.failed) s.banner->events.failed(message);
    if (s.fullScreen && s.fullScreen->events.failed) s.fullScreen->events.failed(message);
}

}  // namespace

// The outcome is settled here by up to three draws, in the order fill, latency, message, and only
// its delivery is delayed. With a fixed seed, a draw added or moved here shifts every later
// result.
void StartLoad(const std::shared_ptr<AdState>& s) {
    AdSystem* sys = AdSystem::Current();
    if (!sys || s->disposed) return;
    const FormatSimulation& f = *FormatOf(*s);
    // With a fillRate of 0.8, a draw of 0.35 fills and one of 0.9 fails.
    const bool fill = sys->Roll() < f.fillRate;
    // With latencies of 1 to 3 seconds, a draw of 0.25 gives 1.5 seconds; equal ends give a fixed
    // delay.
    const float latency = f.latencyMin + sys->Roll() * (f.latencyMax - f.latencyMin);
    std::string failure;
    if (!fill && !f.failures.empty()) {
        const size_t n = f.failures.size();
        // With three messages, a draw of 0.7 gives 2.1 and so index 2. The minimum keeps the index
        // in the list if a draw rounds up to 1.
        failure = f.failures[std::min(n - 1, static_cast<size_t>(sys->Roll() * n))];
    }
    // If a second load starts before the first has answered, the tokens are 1 and 2; the first
    // answer finds 2 in the state and is dropped, so only the newer one sets the phase and fires
    // events.
    const uint64_t token = ++s->loadToken;
    s->phase = AdState::Phase::Loading;
    std::weak_ptr<AdState> weak = s;
    sys->Post(
        [weak, token, fill, failure] {
            auto st = weak.lock();
            if (!st || st->disposed || st->loadToken != token) return;
            // The phase changes before the events fire, so a handler that calls IsLoaded or Show
            // sees the new state.
            st->phase = fill ? AdState::Phase::Loaded : AdState::Phase::Failed;
            if (fill)
                FireLoaded(*st);
            else
                FireFailed(*st, failure);
        },
        latency);
}

// The handle is looked up when the event is due, not when it is posted, so handlers set in between
// are used and a destroyed banner gets nothing.
void PostBannerEvent(const std::shared_ptr<AdState>& s, std::function<void(BannerEvents&)> fire,
                     float seconds) {
    AdSystem* sys = AdSystem::Current();
    if (!sys) return;
    std::weak_ptr<AdState> weak = s;
    sys->Post(
        [weak, fire = std::move(fire)] {
            auto st = weak.lock();
            if (st && !st->disposed && st->banner) fire(st->banner->events);
        },
        seconds);
}

void PostFullScreenEvent(const std::shared_ptr<AdState>& s,
                         std::function<void(FullScreenEvents&)> fire, float seconds) {
    AdSystem* sys = AdSystem::Current();
    if (!sys) return;
    std::weak_ptr<AdState> weak = s;
    sys->Post(
        [weak, fire = std::move(fire)] {
            auto st = weak.lock();
            if (st && !st->disposed && st->fullScreen) fire(st->fullScreen->events);
        },
        seconds);
}

// ---------------------------------------------------------------------------------------------
// Banners

BannerAd::BannerAd(Network network, std::string unitId, BannerSize size, BannerPosition position)
    : s_(std::make_shared<AdState>()) {
    s_->network = network;
    s_->format = Format::Banner;
    s_->unitId = std::move(unitId);
    s_->size = size;
    s_->position = position;
    s_->banner = this;
    // Nothing is loaded yet; the game has to call Load.
    if (AdSystem* sys = AdSystem::Current()) sys->presenter().AddBanner(s_);
}

BannerAd::BannerAd(Network network, std::string unitId, BannerSize size, int x, int y)
    : BannerAd(network, std::move(unitId), size, BannerPosition::Custom) {
    // The delegated constructor has already handed the state to the presenter with x and y at 0;
    // they are filled in on that same shared state.
    s_->x = x;
    s_->y = y;
}

BannerAd::~BannerAd() {
    Destroy();
    // Others may still hold the state after the handle is gone, so its raw pointer back must be
    // cleared.
    s_->banner = nullptr;
}

void BannerAd::Load() {
    StartLoad(s_);
}
void BannerAd::Show() {
    s_->shown = true;
}
void BannerAd::Hide() {
    s_->shown = false;
}
void BannerAd::SetPosition(BannerPosition position) {
    s_->position = position;
}
void BannerAd::SetPosition(int x, int y) {
    s_->position = BannerPosition::Custom;
    s_->x = x;
    s_->y = y;
}
// Marking is enough: StartLoad refuses a disposed ad, answers in flight are dropped, and visible
// turns false.
void BannerAd::Destroy() {
    s_->disposed = true;
}
// This looks at the phase alone and can stay true after Destroy; visible adds that check.
bool BannerAd::IsLoaded() const {
    return s_->phase == AdState::Phase::Loaded;
}
// shown starts out true, so a banner appears once loaded without a call to Show. A reload sets the
// phase back to Loading and hides it until the answer comes.
bool BannerAd::visible() const {
    return !s_->disposed && s_->shown && IsLoaded();
}
bool BannerAd::destroyed() const {
    return s_->disposed;
}
const std::string& BannerAd::unitId() const {
    return s_->unitId;
}
BannerSize BannerAd::size() const {
    return s_->size;
}

// ---------------------------------------------------------------------------------------------
// Interstitials and rewarded ads

FullScreenAd::FullScreenAd(Network network, Format format, std::string unitId)
    : s_(std::make_shared<AdState>()) {
    s_->network = network;
    s_->format = format;
    s_->unitId = std::move(unitId);
    s_->fullScreen = this;
}

FullScreenAd::~FullScreenAd() {
    Dispose();
    s_->fullScreen = nullptr;
}

// An ad that is showing or done takes no further load, so the next one needs a new object. A load
// during Loading is allowed and voids the earlier one.
void FullScreenAd::Load() {
    if (s_->phase == AdState::Phase::Showing || s_->phase == AdState::Phase::Done) return;
    StartLoad(s_);
}

bool FullScreenAd::IsLoaded() const {
    return !s_->disposed && s_->phase == AdState::Phase::Loaded;
}

bool FullScreenAd::onScreen() const {
    return s_->phase == AdState::Phase::Showing;
}

// A refusal is told by the return value alone, with no event. The phase leaves Loaded before the
// presenter is called, so the same fill cannot be shown twice.
bool FullScreenAd::Show() {
    AdSystem* sys = AdSystem::Current();
    if (!sys || !IsLoaded() || sys->fullScreenOpen()) return false;
    s_->phase = AdState::Phase::Showing;
    sys->presenter().OpenFullScreen(s_);
    return true;
}

void FullScreenAd::Dispose() {
    s_->disposed = true;
}
bool FullScreenAd::disposed() const {
    return s_->disposed;
}
const std::string& FullScreenAd::unitId() const {
    return s_->unitId;
}

// ---------------------------------------------------------------------------------------------
// Initialisation

void Initialize(Network network, std::function<void()> done) {
    AdSystem* sys = AdSystem::Current();
    if (!sys) return;
    const int n = static_cast<int>(network);
    // The raw pointer is sound because the callback waits in this system's own queue, which
    // Shutdown empties. The flag is set before done runs, so done can already ask IsInitialized.
    sys->Post(
        [sys, n, done = std::move(done)] {
            sys->networkInitialized[n] = true;
            if (done) done();
        },
        sys->simulation().networks[n].initSeconds);
}

bool IsInitialized(Network network) {
    AdSystem* sys = AdSystem::Current();
    return sys && sys->networkInitialized[static_cast<int>(network)];
}

// ---------------------------------------------------------------------------------------------
// The video network

namespace video {

bool IsSupported() {
    AdSystem* sys = AdSystem::Current();
    return sys && sys->simulation().networks[static_cast<int>(Network::Video)].supported;
}

bool IsInitialized() {
    // Without the qualifier the name would find this function, which takes no argument.
    return ads::IsInitialized(Network::Video);
}

void Initialize(const std::string& gameId, bool testMode) {
    AdSystem* sys = AdSystem::Current();
    if (!sys || !IsSupported()) return;
    sys->videoGameId = gameId;
    sys->videoTestMode = testMode;
    // Once initialised, every placement starts loading its first ad.
    ads::Initialize(Network::Video, [sys] {
        for (auto& [id, format] : sys->simulation().networks[2].placements) {
            auto s = std::make_shared<AdState>();
            s->network = Network::Video;
            s->format = format;
            s->placement = id;
            s->unitId = id;
            // The presenter's list keeps the state alive. StartLoad's callback holds it only
            // weakly, so without this line the state would be gone before its answer came.
            sys->presenter().videoPlacements.push_back(s);
            StartLoad(s);
        }
    });
}

// Until initialisation has finished the list is empty and every id gives false, as an unknown id
// does later.
bool IsReady(const std::string& placementId) {
    AdSystem* sys = AdSystem::Current();
    if (!sys) return false;
    for (auto& s : sys->presenter().videoPlacements)
        if (s->placement == placementId) return s->phase == AdState::Phase::Loaded;
    return false;
}

void Show(const std::string& placementId, std::function<void(ShowResult)> result) {
    AdSystem* sys = AdSystem::Current();
    if (!sys) return;
    std::shared_ptr<AdState> placement;
    for (auto& s : sys->presenter().videoPlacements)
        if (s->placement == placementId) placement = s;
    if (!placement || placement->phase != AdState::Phase::Loaded || sys->fullScreenOpen()) {
        // The failure is posted rather than called directly, so the caller never gets its result
        // from inside Show.
        if (result) sys->Post([result] { result(ShowResult::Failed); });
        return;
    }
    placement->phase = AdState::Phase::Showing;
    // The result travels with the placement, and is stored before the presenter opens it.
    placement->videoResult = std::move(result);
    sys->presenter().OpenFullScreen(placement);
}

}  // namespace video

}  // namespace ads
