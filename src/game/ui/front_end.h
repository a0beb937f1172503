// The front-end scenes before gameplay: the splash, the main menu, level selection and the swipe
// carousel of level pages. Each scene loads the next one asynchronously behind its overlay.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/scene_object.h"
#include "platform/sequence/sequence.h"

class AsyncOperation;
class Button;
class Image;
class ImpulseSource;

// The first scene of the build: keeps the screen awake, waits, then loads the main menu.
class Splash : public Component {
  public:
    static constexpr float kWaitSeconds = 8;  // scaled seconds before the main menu loads

    std::shared_ptr<AsyncOperation> operation;  // the pending scene load

    void Start() override;
    // Leaving the splash for the background quits: the game never resumes into a half-finished
    // wait.
    void OnApplicationPause(bool paused) override;

    void Quit();

  private:
    TimedSequence SplashSequence(std::string scene);
};

class MainMenu : public Component {
  public:
    Ref<Image> LoadingSlider;  // progress bar (fill amount)
    Ref<SceneObject> Loading;  // loading overlay
    std::shared_ptr<AsyncOperation> operation;
    AudioClipRef ButtonSound;                // click sound; may be none
    Ref<ImpulseSource> DefaultCameraShaker;  // shakes the menu's character view
    Ref<SceneObject> SoundOffButton;         // shown when sound is off (turns it on)
    Ref<SceneObject> SoundOnButton;          // shown when sound is on (turns it off)

    void Start() override;

    void SceneLoad(std::string scene);
    void Sound(float value);
    void SelectCharacter(int index);
    void PressButton();
    void Shake();
    void PostProcessigOFF();
    void PostProcessigON();
    void RateUs();
    void RateUsWithLink();
    void MoreGames();
    void MoreGamesWithLink();
    void PrivacyPolicyWithLink();
    void Open_PrivacyPolicy();
    void GoogleAnalytic(std::string Msg);
    void ShowAds() {}
    void DeviceChecker() {}

  private:
    TimedSequence MenuLoading(std::string scene);
};

class LevelSelection : public Component {
  public:
    Ref<SceneObject> loading;  // loading overlay
    Ref<Image> loadingSlider;  // progress bar (fill amount)
    // One button per level in level order. Child 0 of each is the unlocked look, child 1 the lock;
    // buttons left locked keep the look the scene data gives them.
    std::vector<Ref<Button>> levels;
    int unlockLevelNum = 0;  // the stored "UnlockLevel" as of when the screen opened
    std::shared_ptr<AsyncOperation> asynLoading;
    AudioClipRef ButtonSound;  // click sound; may be none

    void Start() override;

    void PlayLevel(int levelnumber);
    void BackButton();
    void PressButton();
    void ShowAds();
    void ShowRewarded();

  private:
    void Unlock(size_t index);
    TimedSequence LevelLoading(std::string scene);
};

// A row of pages (the children of this object) driven by a scroll bar: while the player drags,
// the bar moves freely; once released it glides to the nearest page, which grows while the
// others shrink.
class swipeMenu : public Component {
  public:
    static constexpr float kSnap = 0.1f;  // share of the remaining way covered each frame
    static constexpr float kSelectedScale = 1.2f;
    static constexpr float kOtherScale = 0.8f;

    Ref<SceneObject> scrollbar;  // carries the Scrollbar the pages' scroll view follows
    float scroll_pos = 0;        // the bar value the player last left it at
    std::vector<float> pos;      // the bar value that centres each page, rebuilt every frame

    void Update() override;

    // The page whose snap band holds `scroll_pos`, or -1 when it sits exactly on a band's edge.
    int CurrentPage() const;
};
