// The video network's adapter: initialises the network when the scene starts and shows its
// placements by id.
#pragma once

#include <functional>
#include <string>

#include "platform/ads/ads.h"
#include "platform/core/scene_object.h"
#include "platform/sequence/sequence.h"

class VideoAdsScript : public Component {
  public:
    bool enableTestMode = false;
    // Run after a show's result; Show clears them, so none is set when a result arrives.
    static inline std::function<void()> _handleFinished, _handleSkipped, _handleFailed, _onContinue;

    void Start() override;

    // Shows the placement `zoneID` if it is ready; false (with a warning) if not.
    static bool Show(std::string zoneID);

  private:
    static void HandleShowResult(ads::video::ShowResult result);
    TimedSequence LogWhenInitialized(float startedAt);
};
