// What the kits put on screen: banners, the full-screen panel of an interstitial or rewarded ad,
// and the modal pop-ups. Built from the UI's own objects in the persistent scene, so the renderer
// draws them and the pointer hits them like any canvas. Private to platform/ads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"

class Text;

namespace ads {

class AdSystem;
struct AdState;

class Presenter {
  public:
    explicit Presenter(AdSystem& system);
    ~Presenter();

    void AddBanner(std::shared_ptr<AdState> banner);
    void OpenFullScreen(std::shared_ptr<AdState> ad);
    bool fullScreenOpen() const { return current_ != nullptr; }
    // byPlayer: the close button (or a headless run's countdown); otherwise the panel is torn
    // down without being closed (the application went to the background).
    void CloseFullScreen(bool byPlayer);

    struct PopupButton {
        std::string name;   // the button object's name ("Accept", "Later", "Yes", ...)
        std::string label;  // what it says
        std::function<void()> answer;
    };
    // A modal dialog; one at a time, later ones wait their turn. `headlessAnswer` is the button a
    // headless run presses after the configured wait.
    void OpenPopup(std::string title, std::string message, std::vector<PopupButton> buttons,
                   size_t headlessAnswer);
    bool popupOpen() const { return popupOpen_; }

    void Update();
    // The world goes: forget the objects without touching them.
    void Forget();

    std::vector<std::shared_ptr<AdState>> videoPlacements;

  private:
    struct BannerSlot {
        std::shared_ptr<AdState> state;
        Ref<SceneObject> object;
    };
    struct Popup {
        std::string title, message;
        std::vector<PopupButton> buttons;
        size_t headlessAnswer = 0;
    };

    SceneObject& CanvasRoot(Ref<SceneObject>& root, const char* name, UiLayer layer);
    void UpdateBanners();
    void PlaceBanner(BannerSlot& slot);
    SceneObject& BuildBanner(const AdState& s);
    void BuildFullScreen();
    void UpdateFullScreen();
    void HoldPause();
    void ShowNextPopup();
    void AnswerPopup(size_t button);

    AdSystem& sys_;
    Ref<SceneObject> bannerRoot_, popupRoot_, fullRoot_;

    std::vector<BannerSlot> banners_;

    // The full-screen ad on screen.
    std::shared_ptr<AdState> current_;
    Ref<SceneObject> panel_, closeButton_, rewardLine_;
    Ref<Text> networkLabel_, kindLabel_, countdownLabel_;
    float elapsed_ = 0;
    bool countdownDone_ = false;
    int shownSeconds_ = -1;
    float savedTimeScale_ = 1;
    std::vector<Ref<Object>> muted_;  // music sources this ad muted

    // Pop-ups.
    std::vector<Popup> popupQueue_;
    bool popupOpen_ = false;
    float popupElapsed_ = 0;
    Ref<SceneObject> dialog_;
    std::vector<Ref<SceneObject>> popupButtons_;
};

}  // namespace ads
