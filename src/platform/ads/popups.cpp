// The pop-ups over the ads presenter: buttons in the order the platform lays them out, each
// answering through its completion event.
#include "platform/ads/popups.h"

#include "platform/ads/ads.h"
#include "platform/ads/presenter.h"
#include "platform/core/application.h"
#include "platform/core/world.h"

namespace popups {

// Turns the three kinds of pop-up into lists of buttons and hands them to the presenter, which
// queues and draws them. A button's answer fires one of the static events here, and each event is
// a function-local static, made at first use and shared by all callers. Without a current ad
// system a request is dropped and no event fires.
StaticEvent<RateState>& RateCompleted() {
    static StaticEvent<RateState> e;
    return e;
}
StaticEvent<DialogState>& DialogCompleted() {
    static StaticEvent<DialogState> e;
    return e;
}
StaticEvent<>& MessageCompleted() {
    static StaticEvent<> e;
    return e;
}

void ShowRateUs(const RateUsPopup& popup) {
    ads::AdSystem* sys = ads::AdSystem::Current();
    if (!sys) return;
    std::vector<ads::Presenter::PopupButton> buttons;
    // Copied because the button may be tapped long after this call, when the caller's popup may be
    // gone.
    const std::string link = popup.link;
    buttons.push_back({"Accept", popup.rateLabel, [link] {
                           Application::Current().OpenURL(link);
                           RateCompleted().Invoke(RateState::Rated);
                       }});
    if (!popup.laterLabel.empty())
        buttons.push_back(
            {"Later", popup.laterLabel, [] { RateCompleted().Invoke(RateState::RemindLater); }});
    if (!popup.declineLabel.empty())
        buttons.push_back(
            {"Decline", popup.declineLabel, [] { RateCompleted().Invoke(RateState::Declined); }});
    // The headless answer is an index into the buttons actually added: 1 is Later, or Decline when
    // Later has no label; with Accept alone it is 0.
    const size_t headless = buttons.size() > 1 ? 1 : 0;
    sys->presenter().OpenPopup(popup.title, popup.message, std::move(buttons), headless);
}

void ShowMessage(std::string title, std::string message, std::string okLabel) {
    ads::AdSystem* sys = ads::AdSystem::Current();
    if (!sys) return;
    std::vector<ads::Presenter::PopupButton> buttons;
    buttons.push_back({"Ok", std::move(okLabel), [] { MessageCompleted().Invoke(); }});
    sys->presenter().OpenPopup(std::move(title), std::move(message), std::move(buttons), 0);
}

void ShowDialog(std::string title, std::string message, std::string yesLabel, std::string noLabel) {
    ads::AdSystem* sys = ads::AdSystem::Current();
    if (!sys) return;
    std::vector<ads::Presenter::PopupButton> buttons;
    buttons.push_back(
        {"Yes", std::move(yesLabel), [] { DialogCompleted().Invoke(DialogState::Yes); }});
    buttons.push_back(
        {"No", std::move(noLabel), [] { DialogCompleted().Invoke(DialogState::No); }});
    // The last argument makes No, at index 1, the headless answer.
    sys->presenter().OpenPopup(std::move(title), std::move(message), std::move(buttons), 1);
}

bool IsOpen() {
    ads::AdSystem* sys = ads::AdSystem::Current();
    return sys && sys->presenter().popupOpen();
}

}  // namespace popups
