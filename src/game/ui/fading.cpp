// Fades and the environment load.
#include "game/ui/fading.h"

#include <algorithm>
#include <cmath>

#include "game/core/activity_manager.h"
#include "game/core/game_manager.h"
#include "game/persistence/pref_keys.h"
#include "game/scripting/instance_manager.h"
#include "game/ui/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui.h"

// Screen fades and the environment load both run as sequences that advance once per frame.
// DoFading runs the full fade, which blocks touches, holds for a moment, moves the alpha and then
// fires OnFadeEnd; DoFadeIn and DoFadeOut only move the alpha, and FadeCall chains those two
// around a wait. The environment loader picks a scene by its stored index, adds it to the running
// scene while showing progress, and starts the next activity once the load is done. Fading and the
// loader each keep a static instance, claimed in Awake.
bool AlphaApproximately(float a, float b) {
    const float largest = std::max(std::abs(a), std::abs(b));
    // The fixed floor, about 9.5e-7, keeps the test usable near zero, where a purely relative
    // tolerance would shrink to nothing. For 0.5 against 0.5 the relative part is 5e-7, so the
    // floor decides; at 1 the relative 1e-6 is slightly larger.
    return std::abs(b - a) < std::max(1e-6f * largest, 8 * std::numeric_limits<float>::epsilon());
}

namespace {
float MoveTowards(float current, float target, float maxDelta) {
    // The last step lands exactly on the target instead of passing it: from 0.9 toward 1 with a
    // step of 0.25 the result is 1, not 1.15.
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
}  // namespace

// --- Fading ---------------------------------------------------------------------------------

Ref<Fading> Fading::instance_;

Fading* Fading::Instance() {
    return StoredOrFirstActive(instance_);
}

void Fading::Awake() {
    // The first fader to wake keeps the slot; a later one takes it only if the stored reference
    // has become empty.
    if (!instance_) instance_ = Ref<Fading>(this);
    // The opening fade has two exclusive routes: with InitFromGameManager set it waits for the
    // manager's event to call Init, otherwise Start runs it.
    if (InitFromGameManager)
        if (GameManager* g = GameManager::Instance()) g->m_InitAllBehavior.Add<&Fading::Init>(this);
}

void Fading::Start() {
    if (!InitFromGameManager && FadeOutOnLoad) DoFading(FadingMode::FadeOut, 1, 1);
}

void Fading::Init() {
    if (FadeOutOnLoad) DoFading(FadingMode::FadeOut, 1, 1);
}

void Fading::DoFading(FadingMode Mode, float Speed, float wait) {
    // Two fades running together would pull the alpha against each other, so the old one is
    // dropped first. A fade cut short this way does not fire OnFadeEnd.
    StopAllSequences();
    StartSequence(ModeFade(Mode, Speed, wait));
}

void Fading::DoFadingDo() {
    DoFading(FadingMode::FadeOut, 1, 1);
}
void Fading::DoFadeIn(float speed) {
    StartSequence(PlainFade(1, speed));
}
void Fading::DoFadeOut(float speed) {
    StartSequence(PlainFade(0, speed));
}

// A finished fade to black does not count: its alpha is 1, but ModeFade has released the touches
// by then.
bool Fading::Covering() const {
    const CanvasGroup* fader = Fader.get();
    return fader && fader->gameObject().activeInHierarchy() && fader->blocksRaycasts &&
           fader->alpha > 0;
}

TimedSequence Fading::ModeFade(FadingMode mode, float speed, float wait) {
    CanvasGroup* fader = Fader.get();
    if (!fader) co_return;
    fader->blocksRaycasts = true;
    // Starts at the opposite end from the target, whatever alpha was left over: a fade-out begins
    // at 1 and ends at 0.
    fader->alpha = mode == FadingMode::FadeOut ? 1.0f : 0.0f;
    fader->gameObject().SetActive(true);
    co_await Wait(wait);
    const float target = static_cast<float>(static_cast<int>(mode));
    for (;;) {
        // Fetched again after each suspension, because the fader may have been destroyed while the
        // sequence waited.
        fader = Fader.get();
        if (!fader) co_return;
        if (AlphaApproximately(fader->alpha, target)) {
            fader->alpha = target;
            // Touches are released and the alpha is exact before OnFadeEnd fires, so listeners
            // find the fade complete.
            fader->blocksRaycasts = false;
            OnFadeEnd.Invoke();
            co_return;
        }
        // Speed is alpha per second: at speed 2 a frame of 0.1 seconds moves the alpha by 0.2.
        fader->alpha = MoveTowards(fader->alpha, target, Time::deltaTime() * speed);
        co_await NextFrame();
    }
}

// Unlike ModeFade it has no initial wait, leaves blocksRaycasts as it finds it and does not fire
// OnFadeEnd.
TimedSequence Fading::PlainFade(float to, float speed) {
    CanvasGroup* fader = Fader.get();
    if (!fader) co_return;
    fader->alpha = 1 - to;
    fader->gameObject().SetActive(true);
    while ((fader = Fader.get()) && !AlphaApproximately(fader->alpha, to)) {
        fader->alpha = MoveTowards(fader->alpha, to, Time::deltaTime() * speed);
        co_await NextFrame();
    }
}

// --- FadeCall -------------------------------------------------------------------------------

void FadeCall::Fade(float t) {
    StartSequence(FadeOutAndBack(t));
}

TimedSequence FadeCall::FadeOutAndBack(float t) {
    if (Fading* f = Fading::Instance()) f->DoFadeIn(Speed);
    // The wait counts from the start of the fade-in, not from its end, so full black needs t of at
    // least 1 / Speed: 0.5 seconds at Speed 2. The fader is looked up again afterwards because it
    // may have changed meanwhile.
    co_await Wait(t);
    if (Fading* f = Fading::Instance()) f->DoFadeOut(Speed);
}

// --- EnvironmentSceneLoadManager ------------------------------------------------------------

Ref<EnvironmentSceneLoadManager> EnvironmentSceneLoadManager::instance_;

EnvironmentSceneLoadManager* EnvironmentSceneLoadManager::Instance() {
    return StoredOrFirstActive(instance_);
}

void EnvironmentSceneLoadManager::Awake() {
    if (!instance_) instance_ = Ref<EnvironmentSceneLoadManager>(this);
}

void EnvironmentSceneLoadManager::Start() {
    Time::SetTimeScale(0);
    Init();
}

void EnvironmentSceneLoadManager::Init() {
    if (sceneName.empty()) {
        Log::Error("EnvironmentSceneLoadManager on '{}' has no environment scenes to load",
                   gameObject().name);
        // No sequence will start on this path, so the time scale that Start set to 0 has to be
        // restored here or the game would stay frozen.
        Time::SetTimeScale(1);
        return;
    }
    int index = GetPref(PrefKeys::kEnironmentIndex);
    if (index < 0 || index >= static_cast<int>(sceneName.size())) {
        // Nothing in the game writes this key; a stray value must not leave the player in a void.
        Log::Error(
            "Stored EnironmentIndex {} is outside the {} environment scenes; loading '{}' instead",
            index, sceneName.size(), sceneName[0]);
        index = 0;
    }
    StartSequence(EnvironmentLoading(sceneName[static_cast<size_t>(index)]));
}

void EnvironmentSceneLoadManager::LoadScene(std::string str) {
    StartSequence(EnvironmentLoading(std::move(str)));
}

void EnvironmentSceneLoadManager::InitActivtityManager() {
    if (ActivityManager* m = ActivityManager::Instance()) m->NextActivity();
}

TimedSequence EnvironmentSceneLoadManager::EnvironmentLoading(std::string scene) {
    Time::SetTimeScale(1);
    if (SceneObject* l = Loading.get()) l->SetActive(true);
    SceneManager* scenes = SceneManager::Current();
    if (!scenes) co_return;
    // Additive keeps the gameplay scene, and this loader with it, alive while the environment
    // comes in.
    operation = scenes->LoadSceneAsync(scene, LoadSceneMode::Additive);
    for (;;) {
        if (!operation->isDone()) {
            const float p = LoadingBarFill(operation->progress);
            if (Slider* s = LoadingSlider.get()) s->SetValue(p);
            if (Text* t = LoadingText.get())
                t->text = std::to_string(static_cast<int>(std::lround(p * 100))) + "%";
            co_await NextFrame();
            continue;
        }
        if (SceneObject* l = Loading.get()) l->SetActive(false);
        // Waits for the finished load, so the activity starts with the environment present.
        InitActivtityManager();
        if (UIManager* ui = UIManager::Instance())
            if (InstanceManager* relay = InstanceManager::Instance())
                ui->TimelineCanvas = relay->TimelineCanvas;
        co_return;
    }
}
