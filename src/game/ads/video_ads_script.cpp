// The video network's adapter.
#include "game/ads/video_ads_script.h"

#include "game/ads/ad_ids.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace {
#ifdef NDEBUG
constexpr bool kDebugBuild = false;
#else
constexpr bool kDebugBuild = true;
#endif
}  // namespace

// Each failed check ends the start early, so Initialize is reached only on a supported platform,
// with a game ID, when the network isn't running yet.
void VideoAdsScript::Start() {
    Log::Info("Running precheck for video ads initialization...");
    if (!ads::video::IsSupported()) {
        Log::Info("Video ads are not supported on the current runtime platform.");
        return;
    }
    if (ads::video::IsInitialized()) {
        Log::Info("Video ads are already initialized.");
        return;
    }
    if (AdIds::VideoAdGameId.empty()) {
        Log::Error(
            "The game ID value is not set. A valid game ID is required to initialize "
            "video ads.");
        return;
    }
    // Test mode in a release build stops initialization altogether instead of falling back to live
    // ads.
    if (enableTestMode && !kDebugBuild) {
        Log::Warn(
            "Development Build must be enabled in Build Settings to enable test mode for "
            "video ads.");
        return;
    }
    // After the check above this equals enableTestMode: true can only get here in a debug build.
    const bool testMode = enableTestMode && kDebugBuild;
    Log::Info("Initializing video ads with game ID {} with test mode {}...", AdIds::VideoAdGameId,
              testMode ? "enabled" : "disabled");
    ads::video::Initialize(AdIds::VideoAdGameId, testMode);
    StartSequence(LogWhenInitialized(Time::realtimeSinceStartup()));
}

// Polls every 0.1 seconds, so the logged time is rounded up to a poll: ready after 0.31 seconds is
// reported as about 0.40 at the earliest.
TimedSequence VideoAdsScript::LogWhenInitialized(float startedAt) {
    while (!ads::video::IsInitialized()) co_await Wait(0.1f);
    Log::Info("Video ads initialized in {:.2f} seconds.", Time::realtimeSinceStartup() - startedAt);
}

// The callbacks are cleared before the readiness check, so a refused show drops them too. True
// means only that the show was requested; its outcome arrives later in HandleShowResult.
bool VideoAdsScript::Show(std::string zoneID) {
    _handleFinished = nullptr;
    _handleSkipped = nullptr;
    _handleFailed = nullptr;
    _onContinue = nullptr;
    if (!ads::video::IsReady(zoneID)) {
        // Only the log text substitutes "default"; the network gets the empty id unchanged.
        Log::Warn("Unable to show ad. The ad placement zone {} is not ready.",
                  zoneID.empty() ? "default" : zoneID);
        return false;
    }
    Log::Info("Showing ad for placement {}", zoneID.empty() ? "default" : zoneID);
    ads::video::Show(zoneID, &VideoAdsScript::HandleShowResult);
    return true;
}

// Static, so a result needs no living component. The callback for the result runs first, then
// _onContinue whatever the result was; an unset one is skipped.
void VideoAdsScript::HandleShowResult(ads::video::ShowResult result) {
    switch (result) {
        case ads::video::ShowResult::Failed:
            Log::Error("The ad failed to be shown.");
            if (_handleFailed) _handleFailed();
            break;
        case ads::video::ShowResult::Skipped:
            Log::Warn("The ad was skipped before reaching the end.");
            if (_handleSkipped) _handleSkipped();
            break;
        case ads::video::ShowResult::Finished:
            Log::Info("The ad was successfully shown.");
            if (_handleFinished) _handleFinished();
            break;
    }
    if (_onContinue) _onContinue();
}
