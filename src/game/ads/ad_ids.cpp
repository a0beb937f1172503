// Reading the build's configuration strings.
#include "game/ads/ad_ids.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace {

// Ties a JSON key to the static string it fills, so one loop can check and read every setting.
struct Entry {
    const char* key;
    std::string* value;
    bool address;  // an http or https address
};

bool IsWebAddress(const std::string& s) {
    if (!(s.starts_with("http://") || s.starts_with("https://"))) return false;
    // Refuses control characters, spaces and DEL. The unsigned type matters: as signed chars,
    // bytes from 0x80 up would be negative and fail the first test.
    for (unsigned char c : s)
        if (c < 0x21 || c == 0x7f) return false;
    return true;
}

}  // namespace

bool AdIds::Load(const nlohmann::json& config, const std::string& label,
                 std::vector<std::string>& errors) {
    // The caller's list may already hold errors, so success is judged by whether it grew.
    const size_t before = errors.size();
    auto error = [&](const std::string& at, const std::string& what) {
        errors.push_back(fmt::format("{}: {}: {}", label, at, what));
    };
    // Each key is required and must be spelled exactly as here, including
    // "FacebookIniterstitialId".
    const Entry ids[] = {
        {"AdmobBannerId", &AdmobBannerId, false},
        {"AdmobInterstitialId", &AdmobInterstitialId, false},
        {"AdmobRewarded", &AdmobRewarded, false},
        {"VideoAdGameId", &VideoAdGameId, false},
        {"VideoInterstitialPlacement", &VideoInterstitialPlacement, false},
        {"VideoRewardedPlacement", &VideoRewardedPlacement, false},
        {"FacebookBannerId", &FacebookBannerId, false},
        {"FacebookIniterstitialId", &FacebookIniterstitialId, false},
        {"FacebookRewardedId", &FacebookRewardedId, false},
        {"propertyID", &propertyID, false},
        {"AndroidStoreURL", &AndroidStoreURL, true},
        {"AmazonStoreURL", &AmazonStoreURL, true},
        {"MoreGamesURL", &MoreGamesURL, true},
        {"PrivacyURL", &PrivacyURL, true},
    };
    const Entry analytics[] = {
        {"endpoint", &AnalyticsEndpoint, true},
        {"account", &AnalyticsAccount, false},
    };
    // Values wait here until both sections have passed, so a failed load leaves the old strings in
    // place.
    std::vector<std::pair<std::string*, std::string>> read;
    auto section = [&](const char* name, const Entry* begin, const Entry* end, bool allowOthers) {
        const std::string at = std::string("/") + name;
        // A missing section gives one error instead of one for each of its keys.
        if (!config.is_object() || !config.contains(name)) return error(at, "missing");
        const nlohmann::json& j = config[name];
        if (!j.is_object()) return error(at, "expected an object");
        // Carries on after a bad entry, so one load reports all problems.
        for (const Entry* e = begin; e != end; ++e) {
            const std::string eat = at + "/" + e->key;
            if (!j.contains(e->key)) {
                error(eat, "missing");
                continue;
            }
            const nlohmann::json& v = j[e->key];
            // The type is tested first because get<std::string> throws on any other kind. Text
            // over 2048 bytes gets the same message as a wrong type.
            if (!v.is_string() || v.get<std::string>().size() > 2048) {
                error(eat, e->address ? "expected a web address" : "expected text");
                continue;
            }
            const std::string s = v.get<std::string>();
            if (e->address && !IsWebAddress(s)) {
                error(eat, fmt::format("expected an http or https address, got '{}'", s));
                continue;
            }
            read.emplace_back(e->value, s);
        }
        if (allowOthers) return;
        for (auto& [key, value] : j.items()) {
            bool known = false;
            // A misspelled key is reported twice: "AdmobBanerId" as unknown, and "AdmobBannerId"
            // as missing.
            for (const Entry* e = begin; e != end; ++e) known = known || key == e->key;
            if (!known) error(at + "/" + key, "unknown entry");
        }
    };
    section("AdIds", std::begin(ids), std::end(ids), false);
    // The analytics object also holds the HTTP client's limits, read by the run.
    section("analytics", std::begin(analytics), std::end(analytics), true);
    if (errors.size() != before) return false;
    for (auto& [target, value] : read) *target = std::move(value);
    return true;
}
