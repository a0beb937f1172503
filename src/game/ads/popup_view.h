// The no-internet notice: while the device is offline it shows a message with a retry button,
// and again after every retry, until the network is back. Logs the answers of every pop-up.
#pragma once

#include "platform/core/scene_object.h"

class PopupView : public Component {
  public:
    // Armed at program start; cleared while the notice is up.
    static inline bool noInternetArmed = true;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    int rate_ = 0, dialog_ = 0, message_ = 0;
};
