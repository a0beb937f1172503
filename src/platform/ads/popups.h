// Native pop-ups: the rate-us prompt, message boxes and yes/no dialogs, drawn as modal dialogs
// over the game (the UI behind them takes no touches meanwhile). Answers come through the static
// completion events below, in the frame of the tap. One dialog at a time; later ones queue.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace popups {

// A list of listeners that any code can join and leave, fired in the order they joined.
template <class... A>
class StaticEvent {
  public:
    int Add(std::function<void(A...)> listener) {
        listeners_.emplace_back(++next_, std::move(listener));
        return next_;
    }
    void Remove(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void Invoke(A... args) {
        auto copy = listeners_;  // a listener may leave while it runs
        for (auto& l : copy) l.second(args...);
    }
    size_t size() const { return listeners_.size(); }

  private:
    std::vector<std::pair<int, std::function<void(A...)>>> listeners_;
    int next_ = 0;
};

enum class RateState { Rated, RemindLater, Declined };
enum class DialogState { Yes, No };

struct RateUsPopup {
    std::string title, message;
    std::string rateLabel, laterLabel, declineLabel;  // an empty label leaves its button out
    std::string link;                                 // opened when the player rates
};

// A headless run takes the "later", "no" or only answer after the configured wait.
void ShowRateUs(const RateUsPopup& popup);
void ShowMessage(std::string title, std::string message, std::string okLabel);
void ShowDialog(std::string title, std::string message, std::string yesLabel, std::string noLabel);
// Whether a pop-up is on screen.
bool IsOpen();

StaticEvent<RateState>& RateCompleted();
StaticEvent<DialogState>& DialogCompleted();
StaticEvent<>& MessageCompleted();

}  // namespace popups
