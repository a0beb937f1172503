// The simulation's engine system: callbacks due in later frames, the ads' own generator, the
// presenter's frame, and reading the simulation from the build configuration.
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/ads/ad_state.h"
#include "platform/ads/presenter.h"
#include "platform/core/log.h"

namespace ads {

// Keeps the ad simulation running from frame to frame and reads its settings. Post queues
// callbacks by unscaled time, so they still come due while game time is slowed or stopped, and
// Update runs the due ones before it updates the presenter. Parse fills a copy of the caller's
// settings with the help of Reader, which gathers the errors. Here the generator is seeded from
// sim_, because the parameter has been moved from by then; sim_ must therefore be declared before
// rng_. A seed of 0 is replaced by 1.
AdSystem::AdSystem(World& world, Simulation simulation)
    : world_(world),
      sim_(std::move(simulation)),
      rng_(sim_.seed ? sim_.seed : 1),
      presenter_(std::make_unique<Presenter>(*this)) {}

AdSystem::~AdSystem() {
    presenter_->Forget();
}

// The system is looked up afresh on each call, so the answer follows the current world. It is null
// without a world or when the world has no ad system, and callers must check for that.
AdSystem* AdSystem::Current() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSystem<AdSystem>() : nullptr;
}

// A negative delay counts as 0. The frame number is stored as well, because the due time alone
// would let a callback with no delay run in the frame that posted it.
void AdSystem::Post(std::function<void()> callback, float seconds) {
    pending_.push_back({std::move(callback), world_.clock().unscaledTime + std::max(0.0f, seconds),
                        world_.clock().frameCount});
}

float AdSystem::Roll() {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_);
}

// One unit is a 360th of the screen height: 1080 pixels give 3 pixels per unit and 720 give 2.
// Below 360 the scale stays at 1.
float AdSystem::pixelsPerUnit() const {
    return std::max(1.0f, static_cast<float>(world_.application().screenHeight) / 360.0f);
}

bool AdSystem::fullScreenOpen() const {
    return presenter_->fullScreenOpen();
}

void AdSystem::CloseFullScreen() {
    presenter_->CloseFullScreen(true);
}

void AdSystem::Update() {
    const double now = world_.clock().unscaledTime;
    const int64_t frame = world_.clock().frameCount;
    if (!pending_.empty()) {
        // Due callbacks run in the order they were posted; what they post waits for a later
        // frame.
        running_.clear();
        // Callbacks that stay are moved down over the gaps in place, so they keep their order for
        // later frames.
        size_t keep = 0;
        for (size_t i = 0; i < pending_.size(); ++i) {
            // Posted in frame 10 with no delay, a callback is due at once but fails the frame test
            // until frame 11. The small margin absorbs rounding in the sum of time and delay.
            if (pending_[i].due <= now + 1e-9 && pending_[i].frame < frame)
                running_.push_back(std::move(pending_[i]));
            else
                pending_[keep++] = std::move(pending_[i]);
        }
        pending_.resize(keep);
        // The callbacks run from a list of their own because they may call Post, which appends to
        // pending_ and could move its elements during the loop.
        for (auto& p : running_) p.callback();
        running_.clear();
    }
    // Coming after the callbacks, the presenter sees a load answered in this frame without waiting
    // for the next.
    presenter_->Update();
}

void AdSystem::ApplicationPause(bool paused) {
    // Sent to the background, the ad's own screen is torn down without a close.
    if (paused) presenter_->CloseFullScreen(false);
}

void AdSystem::Shutdown() {
    // Waiting callbacks are dropped without being run; some of them hold a raw pointer to this
    // system.
    pending_.clear();
    presenter_->Forget();
}

// ---------------------------------------------------------------------------------------------
// The simulation's settings

Simulation Simulation::Default() {
    Simulation s;
    // The order main, second, video is shared with the keys in Parse, and video::Initialize reads
    // its placements from slot 2. A change of order has to be made in all of them.
    const char* names[3] = {"Main Ad Network", "Second Ad Network", "Video Ad Network"};
    for (int n = 0; n < 3; ++n) s.networks[n].name = names[n];
    s.networks[2].placements = {{"video", Format::Interstitial},
                                {"rewardedVideo", Format::Rewarded}};
    return s;
}

namespace {

// Reads values and notes each problem with its path instead of stopping at the first, so one run
// can report several mistakes. It holds references to the caller's label and error list and must
// not outlive them.
struct Reader {
    const std::string& label;
    std::vector<std::string>& errors;
    // Kept apart from the list because the caller may pass in errors from earlier work, so an
    // empty list cannot serve as the test.
    bool ok = true;

    void Error(const std::string& at, const std::string& what) {
        errors.push_back(fmt::format("{}: {}: {}", label, at, what));
        ok = false;
    }
    bool Object(const nlohmann::json& j, const std::string& at) {
        if (j.is_object()) return true;
        Error(at, "expected an object");
        return false;
    }
    // Both limits are allowed, and out keeps its former value on an error. The finiteness test is
    // needed for NaN, which would slip through both comparisons.
    void Number(const nlohmann::json& j, const std::string& at, float lo, float hi, float& out) {
        if (!j.is_number() || !std::isfinite(j.get<double>()) || j.get<double>() < lo ||
            j.get<double>() > hi)
            return Error(at, fmt::format("expected a number from {} to {}", lo, hi));
        out = j.get<float>();
    }
    // A single number sets both ends, so 2 means 2 seconds every time, while [1, 3] spreads the
    // delay between them. [3, 1] is an error; equal ends are not.
    void Latency(const nlohmann::json& j, const std::string& at, FormatSimulation& f) {
        if (j.is_number()) {
            Number(j, at, 0, 60, f.latencyMin);
            f.latencyMax = f.latencyMin;
            return;
        }
        if (!j.is_array() || j.size() != 2)
            return Error(at, "expected seconds, or [shortest, longest] seconds, from 0 to 60");
        Number(j[0], at + "/0", 0, 60, f.latencyMin);
        Number(j[1], at + "/1", 0, 60, f.latencyMax);
        if (f.latencyMax < f.latencyMin) Error(at, "the longest latency is below the shortest");
    }
    // A valid list replaces the former messages rather than adding to them. The limit of 200
    // counts bytes, so text outside ASCII reaches it with fewer characters.
    void Failures(const nlohmann::json& j, const std::string& at, FormatSimulation& f) {
        if (!j.is_array() || j.empty() || j.size() > 32)
            return Error(at, "expected a list of 1 to 32 messages");
        f.failures.clear();
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_string() || j[i].get<std::string>().size() > 200)
                return Error(at + "/" + std::to_string(i), "expected a message of text");
            f.failures.push_back(j[i].get<std::string>());
        }
    }
    // Only the settings present are overwritten; the rest keep what the format already had, which
    // lets a network's entry refine the common values.
    void Format(const nlohmann::json& j, const std::string& at, FormatSimulation& f) {
        if (!Object(j, at)) return;
        for (auto& [key, value] : j.items()) {
            if (key == "fillRate")
                Number(value, at + "/fillRate", 0, 1, f.fillRate);
            else if (key == "latencySeconds")
                Latency(value, at + "/latencySeconds", f);
            else if (key == "failures")
                Failures(value, at + "/failures", f);
            else
                Error(at + "/" + key, "unknown setting (fillRate, latencySeconds, failures)");
        }
    }
};

}  // namespace

bool Simulation::Parse(const nlohmann::json& j, const std::string& label, Simulation& out,
                       std::vector<std::string>& errors) {
    // Starting from the caller's values lets the data name only what it changes.
    Simulation s = out;
    Reader r{label, errors};
    const std::string root = "/adSimulation";
    if (!r.Object(j, root)) return false;
    // Settings at the top apply to every network and format, unless one says otherwise.
    FormatSimulation common = s.networks[0].formats[1];
    // Without this flag, data with no common setting would still have the main network's
    // interstitial values copied over every format.
    bool hasCommon = false;
    for (auto& [key, value] : j.items()) {
        const std::string at = root + "/" + key;
        if (key == "seed") {
            if (!value.is_number_unsigned())
                r.Error(at, "expected a whole number from 0 up");
            else
                s.seed = value.get<uint64_t>();
        } else if (key == "countdownSeconds") {
            r.Number(value, at, 0, 120, s.countdownSeconds);
        } else if (key == "popupAnswerSeconds") {
            r.Number(value, at, 0, 600, s.popupAnswerSeconds);
        } else if (key == "fillRate") {
            r.Number(value, at, 0, 1, common.fillRate);
            hasCommon = true;
        } else if (key == "latencySeconds") {
            r.Latency(value, at, common);
            hasCommon = true;
        } else if (key == "failures") {
            r.Failures(value, at, common);
            hasCommon = true;
        } else if (key != "networks") {
            r.Error(at, "unknown setting");
        }
    }
    // This waits until all top-level keys are read and comes before the networks, so the result
    // does not depend on the order of keys. With a common fillRate of 0.5 and 0.9 for the main
    // banner, that banner gets 0.9 and the other formats 0.5. The whole of common is copied, so a
    // lone fillRate also spreads its latency and messages.
    if (hasCommon)
        for (auto& n : s.networks)
            for (auto& f : n.formats) f = common;
    if (j.contains("networks") && r.Object(j["networks"], root + "/networks")) {
        const char* keys[3] = {"main", "second", "video"};
        for (auto& [key, value] : j["networks"].items()) {
            const std::string at = root + "/networks/" + key;
            const std::string& id = key;  // clang 14 lets no lambda take a structured binding
            const auto* k = std::find_if(std::begin(keys), std::end(keys),
                                         [&](const char* name) { return id == name; });
            if (k == std::end(keys)) {
                r.Error(at, "unknown network (main, second, video)");
                continue;
            }
            // The position of the key in keys is the network's index: "second" gives slot 1.
            NetworkSimulation& n = s.networks[k - std::begin(keys)];
            if (!r.Object(value, at)) continue;
            for (auto& [field, v] : value.items()) {
                const std::string fat = at + "/" + field;
                if (field == "name") {
                    if (!v.is_string() || v.get<std::string>().empty() ||
                        v.get<std::string>().size() > 60)
                        r.Error(fat, "expected a name of 1 to 60 characters");
                    else
                        n.name = v.get<std::string>();
                } else if (field == "initSeconds") {
                    r.Number(v, fat, 0, 60, n.initSeconds);
                } else if (field == "supported") {
                    if (!v.is_boolean())
                        r.Error(fat, "expected true or false");
                    else
                        n.supported = v.get<bool>();
                } else if (field == "banner") {
                    // Slots 0, 1 and 2 for banner, interstitial and rewarded must agree with the
                    // values of the Format enum, since FormatOf uses those as the index.
                    r.Format(v, fat, n.formats[0]);
                } else if (field == "interstitial") {
                    r.Format(v, fat, n.formats[1]);
                } else if (field == "rewarded") {
                    r.Format(v, fat, n.formats[2]);
                } else if (field == "placements" && key == "video") {
                    if (!r.Object(v, fat)) continue;
                    // A given list replaces the default placements, so an empty object leaves the
                    // video network with none. For the other networks this key falls through to
                    // the unknown settings.
                    n.placements.clear();
                    for (auto& [id, kind] : v.items()) {
                        if (kind == "interstitial")
                            n.placements.emplace_back(id, Format::Interstitial);
                        else if (kind == "rewarded")
                            n.placements.emplace_back(id, Format::Rewarded);
                        else
                            r.Error(fat + "/" + id, "expected \"interstitial\" or \"rewarded\"");
                    }
                } else {
                    r.Error(fat, "unknown setting");
                }
            }
        }
    }
    // It is all or nothing: one error anywhere leaves out as it was, even if the other settings
    // were read without trouble.
    if (r.ok) out = std::move(s);
    return r.ok;
}

}  // namespace ads
