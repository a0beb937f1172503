// The HUD of the gameplay scene and the mission flow after a mission ends: the mission panels,
// focus mode, hints, and the next / random / skip / restart / main-menu reloads behind the
// loading overlay.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/core/update_optimizer.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/scene_object.h"
#include "platform/sequence/sequence.h"

class AsyncOperation;
class AudioSource;
class Button;
class CanvasGroup;
class GameManager;
class Image;
class Text;
class TweenAnimation;

class UIManager : public Component, public IUpdateOptimizer {
  public:
    static UIManager* Instance();
    static Component* InstanceComponent() { return Instance(); }

    bool InitFromGameManager = true;
    Ref<Button> ActionButton;
    Ref<CanvasGroup> ControlsGroup;
    Ref<CanvasGroup> HUDIndicatorGroup;
    Ref<SceneObject> TimelineCanvas;
    Ref<TweenAnimation> HintPanel;
    std::vector<Ref<SceneObject>> Controls;
    Ref<Text> MissionRewardTxt;
    Ref<Text> HintTxt;
    Ref<SceneObject> MissionCompletePanel;
    Ref<SceneObject> MissionFailedPanel;
    Ref<SceneObject> PausePanel;
    AudioClipRef ButtonSound;
    Ref<Button> NextLevelBtn;
    Ref<Button> RandomLevelBtn;
    Ref<SceneObject> Loading;
    Ref<Image> LoadingSlider;
    std::shared_ptr<AsyncOperation> operation;
    Ref<GameManager> gameManager;
    bool isFocus = false;
    Ref<Transform> NPCPoint, ContainerTrans, SitPoint, CarPoint;
    Ref<SceneObject> BrakkaHealth;
    Ref<SceneObject> AxeHand, AxeBack, AxeButton;
    Ref<SceneObject> TimeLineSkipButton;

    void Awake() override;
    void Start() override;
    void OnEnable() override { AddUpdate(); }
    void OnDisable() override { RemoveUpdate(); }

    void AddUpdate() override;
    void RemoveUpdate() override;
    void TickUpdate() override { HudFader(); }

    void Init();
    void HudFader();
    void Focus(bool focus);
    void MissionComplete(int Coins);
    void MissionFailed();
    void ChangeHint(const std::string& str);
    void PressButton();
    void Next();
    void RandomLevel();
    void SkipLevel();
    void Restart();
    void MainMenu();
    void LoadScene(std::string str);
    void Resume();
    void TimelineCanvasHandle(bool State);

  private:
    void StartLoading(const std::string& scene);
    // A mission panel opens once a screen fade (a drop-off's black-out) is off the screen, so
    // the fade never hides its buttons.
    void ShowPanel(const Ref<SceneObject>& panel);
    TimedSequence ShowPanelWhenClear(Ref<SceneObject> panel);
    static void RequestInterstitial();

    static Ref<UIManager> instance_;
};

// The loading bar's fill for a load progress: the load is "done" at 0.9.
float LoadingBarFill(float progress);

// The loading sequence of the HUD and the menus: shows `overlay`, starts a single load of `scene`
// (kept in `slot`) and fills `bar` every frame until it is in. A load that fails (logged by the
// scene manager) takes the overlay away again so the screen stays usable.
TimedSequence LoadBehindOverlay(std::string scene, Ref<SceneObject> overlay, Ref<Image> bar,
                                std::shared_ptr<AsyncOperation>& slot);
