// The analytics sender.
#include "game/ads/google_analytics.h"

#include <fmt/format.h>

#include "game/ads/ad_ids.h"
#include "platform/core/world.h"
#include "platform/net/http.h"

void GoogleAnalytics::Awake() {
    if (instance && instance.get() != this) {
        world().DestroyNow(gameObject());
        return;
    }
    instance = Ref<GoogleAnalytics>(this);
    world().DontDestroyOnLoad(gameObject());
}

void GoogleAnalytics::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void GoogleAnalytics::Start() {
    Fill();
}

void GoogleAnalytics::Fill() {
    filled_ = true;
    Application& app = world().application();
    bundleID = "1";
    appName = "1";
    propertyID = AdIds::propertyID;
    appVersion = app.version;
    screenRes = fmt::format("{}x{}", app.screenWidth, app.screenHeight);
    clientID = app.DeviceIdentifier();
}

std::string GoogleAnalytics::ScreenViewAddress(const std::string& title) const {
    // Every value is percent-encoded, not only the free-text ones: for the ids and numbers that
    // changes nothing, and nothing from the configuration can break the query.
    auto e = [](const std::string& s) { return HttpClient::Escape(s); };
    return fmt::format(
        "{}?v=1&ul=en-us&t=appview&sr={}&an={}&a={}&tid={}&aid={}&cid={}&_u=.sB&av={}&_v=ma1b3"
        "&cd={}&qt=2500&z=185",
        AdIds::AnalyticsEndpoint, e(screenRes), e(appName), e(AdIds::AnalyticsAccount),
        e(propertyID), e(bundleID), e(clientID), e(appVersion), e(title));
}

void GoogleAnalytics::LogScreen(std::string title) {
    if (!filled_) Fill();  // asked before its own start, by a component that started first
    HttpClient* http = HttpClient::Current();
    if (!http) return;
    if (auto request = http->Get(ScreenViewAddress(title))) StartSequence(Release(request));
}

// The answer is not read: the request is kept until it is done, then let go.
TimedSequence GoogleAnalytics::Release(std::shared_ptr<HttpRequest> request) {
    co_await Until(request);
}
