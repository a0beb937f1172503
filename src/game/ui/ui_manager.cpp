// The HUD and the mission flow.
#include "game/ui/ui_manager.h"

#include <algorithm>

#include "game/character/controller_input_manager.h"
#include "game/core/activity_manager.h"
#include "game/core/game_manager.h"
#include "game/persistence/pref_keys.h"
#include "game/scripting/instance_manager.h"
#include "game/ui/fading.h"
#include "platform/audio/audio_source.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/tween_animation.h"
#include "platform/ui/ui.h"

// Runs the in-level screens: it fades the HUD, shows the result of a mission and leaves for
// another scene. `Init` is called either by the GameManager's init event or by `Start`, depending
// on `InitFromGameManager`. A mission result goes through `ShowPanel`, which holds the panel back
// while a fade covers the screen, and through `Focus`, which takes control from the player. Scene
// changes go through `StartLoading`, which resets the clock and starts `LoadBehindOverlay`;
// `operation` holds the load in progress.
Ref<UIManager> UIManager::instance_;

UIManager* UIManager::Instance() {
    return StoredOrFirstActive(instance_);
}

// A progress of 0.9 already fills the bar: 0.45 gives 0.5, and anything above 0.9 stays at 1.
float LoadingBarFill(float progress) {
    return std::clamp(progress / 0.9f, 0.0f, 1.0f);
}

void UIManager::Awake() {
    if (!instance_) instance_ = Ref<UIManager>(this);
    // With the flag set, `Start` leaves `Init` to this event, so the GameManager has to be
    // available by the time this object awakes.
    if (InitFromGameManager)
        if (GameManager* g = GameManager::Instance())
            g->m_InitAllBehavior.Add<&UIManager::Init>(this);
}

void UIManager::Start() {
    if (!InitFromGameManager) Init();
}

void UIManager::AddUpdate() {
    GameManager::AddTick(this);
}

void UIManager::RemoveUpdate() {
    GameManager::RemoveTick(this);
}

// The controls start invisible and `HudFader` brings them in, so the fade-in depends on that
// method being run.
void UIManager::Init() {
    gameManager = Ref<GameManager>(GameManager::Instance());
    if (CanvasGroup* c = ControlsGroup.get()) c->alpha = 0;
    if (Button* b = ActionButton.get()) b->gameObject().SetActive(false);
}

void UIManager::HudFader() {
    // A whole fade takes one second of scaled time, and stands still while time is frozen.
    const float step = Time::deltaTime();
    const float goal = isFocus ? 0.0f : 1.0f;
    // The groups step separately, so each reaches the goal from its own alpha. At 0.02 s a frame,
    // a group at 0 needs about 50 frames to reach 1.
    for (CanvasGroup* g : {ControlsGroup.get(), HUDIndicatorGroup.get()}) {
        if (!g) continue;
        if (g->alpha < goal)
            g->alpha = std::min(goal, g->alpha + step);
        else
            g->alpha = std::max(goal, g->alpha - step);
    }
}

// Input is cut or restored at once, while alpha follows gradually in `HudFader`. Controls that are
// still fading out therefore no longer take touches.
void UIManager::Focus(bool focus) {
    if (CanvasGroup* c = ControlsGroup.get()) {
        c->blocksRaycasts = !focus;
        c->interactable = !focus;
    }
    isFocus = focus;
    GameManager* g = GameManager::Instance();
    if (ControllerInputManager* input = g ? g->Controller.get() : nullptr)
        input->CanControl = !focus;
}

// `Coins` is used for the label only. The text is set right away even when the panel itself waits
// for a fade, so it is ready when the panel appears.
void UIManager::MissionComplete(int Coins) {
    ShowPanel(MissionCompletePanel);
    if (ActivityManager* m = ActivityManager::Instance()) m->NexActivityUnlock();
    if (Text* t = MissionRewardTxt.get()) t->text = "X" + std::to_string(Coins);
    Focus(true);
}

void UIManager::MissionFailed() {
    ShowPanel(MissionFailedPanel);
    Focus(true);
}

void UIManager::ShowPanel(const Ref<SceneObject>& panel) {
    const Fading* fade = Fading::Instance();
    if (fade && fade->Covering()) {
        StartSequence(ShowPanelWhenClear(panel));
        return;
    }
    if (SceneObject* p = panel.get()) p->SetActive(true);
}

// Takes the Ref by value because the sequence goes on after `ShowPanel` has returned. The panel is
// resolved again after the wait, since it may be gone by then.
TimedSequence UIManager::ShowPanelWhenClear(Ref<SceneObject> panel) {
    // A fade that never clears (one that ends black) does not keep the panel away for good.
    constexpr float kLongestWait = 4;  // seconds of real time
    // The time is added after each resumed frame and is unscaled, so a stopped game clock cannot
    // stretch the limit. `Fading` is looked up each round because the object may disappear
    // meanwhile.
    for (float waited = 0; waited < kLongestWait; waited += Time::unscaledDeltaTime()) {
        const Fading* fade = Fading::Instance();
        if (!fade || !fade->Covering()) break;
        co_await NextFrame();
    }
    if (SceneObject* p = panel.get()) p->SetActive(true);
}

void UIManager::ChangeHint(const std::string& str) {
    if (Text* t = HintTxt.get()) t->text = str;
    if (TweenAnimation* a = HintPanel.get()) TweenAnimation::RestartById(a->gameObject(), "Open");
}

void UIManager::PressButton() {
    if (!ButtonSound) return;
    if (AudioSource* s = GetComponent<AudioSource>()) s->PlayOneShot(ButtonSound);
}

void UIManager::RequestInterstitial() {
    CallInstance("Ads", "ShowAds");
}

void UIManager::Next() {
    // Activities count from 0, so the last one is the total minus 1: with 10 levels, 8 still moves
    // on through the ActivityManager, while 9 goes to a random level.
    if (GetPref(PrefKeys::kActivity) < GetPref(PrefKeys::kTotalLevels) - 1) {
        if (ActivityManager* m = ActivityManager::Instance()) m->Next();
        StartLoading("Gameplay");
    } else {
        RandomLevel();
    }
    RequestInterstitial();
}

void UIManager::RandomLevel() {
    const int total = GetPref(PrefKeys::kTotalLevels);
    // With a total of 0 or 1 there is nothing to choose from, so activity 0 is stored without a
    // draw.
    SetPref(PrefKeys::kActivity, total > 1 ? Random::Global().Range(0, total) : 0);
    StartLoading("Gameplay");
}

void UIManager::SkipLevel() {
    if (ActivityManager* m = ActivityManager::Instance()) m->NexActivityUnlock();
    // Same last-level test as in `Next`. `Next` requests the interstitial itself, while the direct
    // call to `RandomLevel` goes without one.
    if (GetPref(PrefKeys::kActivity) < GetPref(PrefKeys::kTotalLevels) - 1)
        Next();
    else
        RandomLevel();
}

void UIManager::Restart() {
    StartLoading("Gameplay");
    RequestInterstitial();
}

void UIManager::MainMenu() {
    StartLoading("MainMenu");
    RequestInterstitial();
}

void UIManager::LoadScene(std::string str) {
    StartLoading(str);
}

void UIManager::Resume() {
    if (InstanceManager* relay = InstanceManager::Instance())
        if (SceneObject* c = relay->TimelineCanvas.get()) c->SetActive(true);
}

void UIManager::TimelineCanvasHandle(bool State) {
    if (SceneObject* c = TimelineCanvas.get()) c->SetActive(State);
}

void UIManager::StartLoading(const std::string& scene) {
    // The time scale is global, so a value left by a pause would otherwise still hold when the
    // next scene starts.
    Time::SetTimeScale(1);
    StartSequence(LoadBehindOverlay(scene, Loading, LoadingSlider, operation));
}

// The name and the Refs are copied into the sequence, but `slot` stays a reference, so its owner
// must still exist when the load is stored there.
TimedSequence LoadBehindOverlay(std::string scene, Ref<SceneObject> overlay, Ref<Image> bar,
                                std::shared_ptr<AsyncOperation>& slot) {
    if (SceneObject* o = overlay.get()) o->SetActive(true);
    SceneManager* scenes = SceneManager::Current();
    if (!scenes) co_return;
    auto op = scenes->LoadSceneAsync(scene, LoadSceneMode::Single);
    // The owner gets a shared handle, while the local `op` keeps the load alive for the loop even
    // if the slot is later reassigned.
    slot = op;
    while (!op->isDone()) {
        if (Image* b = bar.get()) b->SetFillAmount(LoadingBarFill(op->progress));
        co_await NextFrame();
    }
    // After a failure the old scene is still there, so the overlay is lifted to make it usable
    // again. After a success it stays up, as the Single load replaces the scene.
    if (op->failed)
        if (SceneObject* o = overlay.get()) o->SetActive(false);
}
