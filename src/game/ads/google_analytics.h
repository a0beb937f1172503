// Screen views, sent as hits of the analytics measurement protocol (version 1) over HTTP GET.
// The frame never waits for them; a failed one is simply dropped.
#pragma once

#include <memory>
#include <string>

#include "platform/core/scene_object.h"
#include "platform/sequence/sequence.h"

class HttpRequest;

class GoogleAnalytics : public Component {
  public:
    static inline Ref<GoogleAnalytics> instance;

    std::string propertyID, bundleID, appName, appVersion, screenRes, clientID;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void LogScreen(std::string title);
    // The whole address of a screen view named `title`, query parameters in the protocol's order.
    std::string ScreenViewAddress(const std::string& title) const;

  private:
    void Fill();
    TimedSequence Release(std::shared_ptr<HttpRequest> request);
    bool filled_ = false;
};
