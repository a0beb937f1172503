// The no-internet notice.
#include "game/ads/popup_view.h"

#include "platform/ads/popups.h"
#include "platform/core/log.h"
#include "platform/net/http.h"

// Shows the offline notice from Update and lets its OK button re-arm it through the shared flag
// noInternetArmed. OnEnable keeps the tokens that OnDisable needs to detach the same handlers, so
// the two must stay paired.
void PopupView::OnEnable() {
    rate_ = popups::RateCompleted().Add([](popups::RateState s) {
        switch (s) {
            case popups::RateState::Rated:
                Log::Info("Rate Button pressed");
                break;
            case popups::RateState::RemindLater:
                Log::Info("Remind Button pressed");
                break;
            case popups::RateState::Declined:
                Log::Info("Declined Button pressed");
                break;
        }
    });
    dialog_ = popups::DialogCompleted().Add([](popups::DialogState s) {
        if (s == popups::DialogState::Yes)
            Log::Info("Yes button pressed");
        else
            Log::Info("No button pressed");
    });
    // The handler receives no message identity, so it re-arms the notice without checking which
    // message was confirmed.
    message_ = popups::MessageCompleted().Add([] {
        Log::Info("Ok button Clicked");
        noInternetArmed = true;  // still offline next frame: the notice comes back
    });
}

void PopupView::OnDisable() {
    popups::RateCompleted().Remove(rate_);
    popups::DialogCompleted().Remove(dialog_);
    popups::MessageCompleted().Remove(message_);
}

void PopupView::Update() {
    if (!noInternetArmed || Reachability::Reachable()) return;
    // Disarmed before the message goes up, so later frames don't stack a second notice and a
    // confirmation arriving at once isn't overwritten.
    noInternetArmed = false;
    popups::ShowMessage("No Internet!", "Please connect to internet and try again.", "Retry");
}
