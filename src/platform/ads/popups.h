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
        // The copy an answer is read from has room for every listener before the answer comes.
        if (copies_.empty()) copies_.emplace_back();
        copies_[0].reserve(listeners_.capacity());
        return next_;
    }
    void Remove(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void Invoke(A... args) {
        // A listener may leave (or answer another pop-up) while it runs: each answer goes to a
        // copy of the listeners as they were, one kept list a depth of answers in answers.
        // (By index: an answer in an answer may move the kept lists, never what they hold.)
        const size_t d = depth_++;
        if (copies_.size() <= d) copies_.emplace_back();
        copies_[d].assign(listeners_.begin(), listeners_.end());
        for (size_t i = 0; i < copies_[d].size(); ++i) copies_[d][i].second(args...);
        copies_[d].clear();
        --depth_;
    }
    size_t size() const { return listeners_.size(); }

  private:
    using Listener = std::pair<int, std::function<void(A...)>>;
    std::vector<Listener> listeners_;
    std::vector<std::vector<Listener>> copies_;
    size_t depth_ = 0;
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
