// The splash, the main menu, level selection and the level carousel.
#include "game/ui/front_end.h"

#include "game/ads/ad_ids.h"
#include "game/ads/google_analytics.h"
#include "game/camera/camera_manager.h"
#include "game/persistence/pref_keys.h"
#include "game/ui/ui_manager.h"
#include "platform/audio/audio.h"
#include "platform/camera/impulse_source.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"
#include "platform/render/post_process.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui.h"

namespace {

// The front end moves from the splash to the main menu and from level selection into "Gameplay" or
// back to "MainMenu", with each scene load running as a sequence. Choices cross those loads as
// stored preferences: the menu writes the character index and level selection writes the activity
// number. Ads and most analytics are reached by name through CallInstance. The level carousel
// stands apart and works only from its children, the scrollbar and the pointer.
void PlayClick(Component& self, const AudioClipRef& clip) {
    if (!clip) return;
    if (AudioSource* s = self.GetComponent<AudioSource>()) s->PlayOneShot(clip);
}

void SetActive(const Ref<SceneObject>& o, bool value) {
    if (SceneObject* p = o.get()) p->SetActive(value);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Splash

void Splash::Start() {
    world().application().sleepTimeout = -1;  // never dim while the splash waits
    StartSequence(SplashSequence("MainMenu"));
}

void Splash::OnApplicationPause(bool paused) {
    // Sending the app to the background during the splash ends it, so the next launch begins from
    // the splash again.
    if (paused) Quit();
}

void Splash::Quit() {
    world().application().Quit();
}

TimedSequence Splash::SplashSequence(std::string scene) {
    co_await Wait(kWaitSeconds);
    SceneManager* scenes = SceneManager::Current();
    if (!scenes) co_return;
    operation = scenes->LoadSceneAsync(scene, LoadSceneMode::Single);
    // A local copy keeps the loop on the load it started, even if the member is reassigned
    // meanwhile.
    auto op = operation;
    while (!op->isDone()) co_await NextFrame();
}

// ---------------------------------------------------------------------------------------------
// MainMenu

void MainMenu::Start() {
    // The music object outlives scene loads, so a mute applied during play would otherwise carry
    // over into the menu.
    if (SceneObject* music = world().FindWithTag("BGM"))
        if (AudioSource* s = music->GetComponent<AudioSource>()) s->mute = false;
    if (GetPref(PrefKeys::kNewGame) == 0) SetPref(PrefKeys::kNewGame, 1);
    // Only the two values the sound buttons set are recognised; anything else leaves the buttons
    // as the scene data shows them.
    const float volume = AudioListener::volume();
    if (volume == 0) SetActive(SoundOffButton, true);
    if (volume == 1) SetActive(SoundOnButton, true);
    CallInstance("GoogleAnalytics", "LogScreen", std::string("Main Menu"));
}

void MainMenu::SceneLoad(std::string scene) {
    StartSequence(MenuLoading(std::move(scene)));
}

TimedSequence MainMenu::MenuLoading(std::string scene) {
    // A plain function that passes on the helper's sequence, not a sequence of its own; the
    // operation member is handed over along with the overlay and its slider.
    return LoadBehindOverlay(std::move(scene), Loading, LoadingSlider, operation);
}

void MainMenu::Sound(float value) {
    // Start compares the volume exactly with 0 and 1, so a value in between makes it switch on
    // neither sound button. Nothing is written to the preferences here.
    AudioListener::SetVolume(value);
}

void MainMenu::SelectCharacter(int index) {
    // Stored without a range check; CharacterPrefCheck and CharacterSkin check it when they read
    // it in Awake, so models already awake keep their look.
    SetPref(PrefKeys::kCharacter, index);
}

void MainMenu::PressButton() {
    PlayClick(*this, ButtonSound);
}

// The menu's own impulse source comes with the camera rigs; the camera manager's shake stands in
// (skipped when the scene has none).
void MainMenu::Shake() {
    if (ImpulseSource* s = DefaultCameraShaker.get()) s->GenerateImpulse();
}

namespace {
// The post-processing switch of the camera the camera manager's brain sits on.
void SetPostProcessing(bool on) {
    // A missing manager, brain or layer ends the chain in null and the switch does nothing.
    CameraManager* m = CameraManager::Instance();
    CameraBrain* brain = m ? m->CameraBrain.get() : nullptr;
    if (PostProcessLayer* layer = brain ? brain->GetComponent<PostProcessLayer>() : nullptr)
        layer->SetEnabled(on);
}
}  // namespace

void MainMenu::PostProcessigOFF() {
    SetPostProcessing(false);
}
void MainMenu::PostProcessigON() {
    SetPostProcessing(true);
}

void MainMenu::RateUs() {
    CallInstance("Ads", "Show_Rating");
}

void MainMenu::RateUsWithLink() {
    CallInstance("Ads", "Show_Rating");
}

void MainMenu::MoreGames() {
    CallInstance("Ads", "More_Games");
}

void MainMenu::MoreGamesWithLink() {
    CallInstance("Ads", "More_Games");
}

void MainMenu::PrivacyPolicyWithLink() {
    CallInstance("Ads", "ShowPrivacyDocument");
}

void MainMenu::Open_PrivacyPolicy() {
    world().application().OpenURL(AdIds::PrivacyURL);
}

// Without the analytics adapter the screen view cannot be sent, and that is reported.
void MainMenu::GoogleAnalytic(std::string Msg) {
    Log::Info("{}", Msg);
    if (GoogleAnalytics* analytics = GoogleAnalytics::instance.get())
        analytics->LogScreen(Msg);
    else
        Log::Info("Analytic Error");
}

// ---------------------------------------------------------------------------------------------
// LevelSelection

void LevelSelection::Start() {
    SetPref(PrefKeys::kTotalLevels, static_cast<int>(levels.size()));
    // The stored number is itself an unlocked index: 2 opens levels 0, 1 and 2. With five levels
    // and a stored 5, the loop's size test stops it after index 4.
    unlockLevelNum = GetPref(PrefKeys::kUnlockLevel);
    Log::Info("{}", unlockLevelNum);
    Log::Info("Unlocked Level : {}", unlockLevelNum);
    // "UnlockLevel" runs one past the last level once the last one is beaten.
    for (int i = 0; i <= unlockLevelNum && i < static_cast<int>(levels.size()); ++i)
        Unlock(static_cast<size_t>(i));
    // Needed when the stored number is negative, since the loop then opens nothing. Otherwise it
    // repeats the first unlock, which changes nothing.
    if (!levels.empty()) Unlock(0);  // level 0 is always playable
}

// The index must be below levels.size(), as there is no check here; both callers ensure it. An
// empty button reference is skipped.
void LevelSelection::Unlock(size_t index) {
    Button* b = levels[index].get();
    if (!b) return;
    // Set before the children are checked, so a button with an incomplete layout can still be
    // pressed and only its look stays unchanged.
    b->interactable = true;
    Transform& t = b->transform();
    if (t.childCount() < 2) {
        Log::Warn("LevelSelection: level button {} '{}' needs two children (unlocked look, lock)",
                  index, b->gameObject().path());
        return;
    }
    t.GetChild(0)->gameObject().SetActive(true);
    t.GetChild(1)->gameObject().SetActive(false);
}

void LevelSelection::PlayLevel(int levelnumber) {
    PressButton();
    // Stored before the load begins, so the choice is already in place when the gameplay scene
    // starts up.
    SetPref(PrefKeys::kActivity, levelnumber);
    SetActive(loading, true);
    StartSequence(LevelLoading("Gameplay"));
    CallInstance("Ads", "ShowAds");
}

void LevelSelection::BackButton() {
    PressButton();
    SetActive(loading, true);
    StartSequence(LevelLoading("MainMenu"));
}

void LevelSelection::PressButton() {
    PlayClick(*this, ButtonSound);
}

void LevelSelection::ShowAds() {
    CallInstance("Ads", "ShowAds");
}

void LevelSelection::ShowRewarded() {
    CallInstance("Ads", "ShowAds");
}

TimedSequence LevelSelection::LevelLoading(std::string scene) {
    // This function is not a coroutine, so the time scale is reset as soon as it is called, before
    // the loading sequence is started.
    Time::SetTimeScale(1);  // a level may have been left paused or in slow motion
    return LoadBehindOverlay(std::move(scene), loading, loadingSlider, asynLoading);
}

// ---------------------------------------------------------------------------------------------
// swipeMenu

int swipeMenu::CurrentPage() const {
    // Finds the page whose centre lies within half a page spacing of scroll_pos. Five pages sit at
    // 0, 0.25, 0.5, 0.75 and 1 with a half spacing of 0.125, so 0.3 falls between 0.125 and 0.375
    // and gives page 1. Both bounds are strict: a position exactly halfway, such as 0.125, belongs
    // to no page and gives -1, as does an empty list.
    const size_t n = pos.size();
    // A single page has the whole bar to itself.
    if (n == 1) return 0;
    const float half = n > 1 ? (pos[1] - pos[0]) / 2 : 0;
    for (size_t i = 0; i < n; ++i)
        if (pos[i] - half < scroll_pos && scroll_pos < pos[i] + half) return static_cast<int>(i);
    return -1;
}

void swipeMenu::Update() {
    Transform& self = transform();
    const size_t n = self.childCount();
    // Rebuilt from the current children each frame, so pages can be added or removed at run time.
    pos.resize(n);
    if (n == 0) return;
    // Spreads the pages evenly from 0 to 1; a lone page would otherwise divide by zero.
    const float distance = n > 1 ? 1.0f / static_cast<float>(n - 1) : 0;
    for (size_t i = 0; i < n; ++i) pos[i] = distance * static_cast<float>(i);

    Scrollbar* bar = scrollbar ? scrollbar->GetComponent<Scrollbar>() : nullptr;
    UiInput* input = UiInput::Current();
    const bool held = input && input->pointerHeld();
    if (held) {
        // Follows the bar only while the pointer is held. After release it keeps the last dragged
        // position, so the target page stays fixed while the bar moves toward it.
        if (bar) scroll_pos = bar->value;
    }
    const int page = CurrentPage();
    // With no page matched, the bar and the scales keep their values for this frame.
    if (page < 0) return;
    // Snapping waits for the release, otherwise it would work against the player's drag. Each
    // frame closes a kSnap share of the remaining gap.
    if (!held && bar) bar->SetValue(math::Lerp(bar->value, pos[static_cast<size_t>(page)], kSnap));

    Log::Warn("Current Selected Level{}", page);
    for (size_t i = 0; i < n; ++i) {
        Transform& p = *self.GetChild(i);
        // Only the current page grows; the others ease back toward the smaller scale, also while
        // the drag is still going on.
        const float target = static_cast<int>(i) == page ? kSelectedScale : kOtherScale;
        const vec3 s = p.localScale();
        p.SetLocalScale(vec3(math::Lerp(s.x, target, kSnap), math::Lerp(s.y, target, kSnap), 0.0f));
    }
}
