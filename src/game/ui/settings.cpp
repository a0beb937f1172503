// The settings panel.
#include "game/ui/settings.h"

#include <algorithm>
#include <cmath>

#include "game/camera/camera_manager.h"
#include "game/persistence/pref_keys.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"

namespace {

// Keeps the sliders, the stored preferences and the live audio and camera in step, with whole
// percents as the stored form. `Start` loads the store into the widgets and applies it; `Update`
// then polls the sliders, stores those that moved and applies everything again. `ApplyStored`
// reads the store and not the widgets, so it works without a panel. Percents are clamped on every
// read, so an out-of-range stored value never reaches a slider or a target.
int StoredPercent(const char* key, int fallback, int lo, int hi) {
    return std::clamp(GetPrefOr(key, fallback), lo, hi);
}
// Rounds to nearest because a float can land just under the percent it stands for: a value
// slightly below 0.29 must give 29, not 28, or `Update` would take it for a move.
int ToPercent(float v) {
    return static_cast<int>(std::lround(v * 100));
}

}  // namespace

// Sensitivity scales both axes alike, whereas inversion touches the Y axis alone.
void GameSettings::ApplyToCamera(OrbitCamera& rig, float sensitivity, bool invert) {
    rig.m_XAxis.m_SpeedScale = sensitivity;
    rig.m_YAxis.m_SpeedScale = sensitivity;
    rig.m_YAxis.m_PlayerInvert = invert;
}

void GameSettings::ApplyStored() {
    const int sound = StoredPercent(PrefKeys::kSoundVolume, kDefaultVolume, 0, 100);
    const int music = StoredPercent(PrefKeys::kMusicVolume, kDefaultVolume, 0, 100);
    const int sens = StoredPercent(PrefKeys::kCameraSensitivity, kDefaultSensitivity, 25, 200);
    const bool invert = GetPref(PrefKeys::kInvertCamera) != 0;
    // The menu's sound switch sets the listener to 0 or 1; the volume scales what it lets through.
    if (AudioListener::volume() > 0) AudioListener::SetVolume(sound / 100.0f);
    // Each target is looked up anew and may be absent, since this also runs in scenes without
    // music or a camera manager.
    if (World* w = World::CurrentOrNull())
        if (SceneObject* bgm = w->FindWithTag("BGM"))
            if (auto* src = bgm->GetComponent<AudioSource>()) src->volume = music / 100.0f;
    if (CameraManager* cam = CameraManager::Instance())
        if (OrbitCamera* rig = cam->MainCamera.get()) ApplyToCamera(*rig, sens / 100.0f, invert);
}

void GameSettings::Start() {
    ShowStored();
    ApplyStored();
}

void GameSettings::ShowStored() {
    // Remembering the percents put into the sliders lets `Update` tell a finger's move from this
    // refresh. The initial -1 matches no valid percent.
    shownSound_ = StoredPercent(PrefKeys::kSoundVolume, kDefaultVolume, 0, 100);
    shownMusic_ = StoredPercent(PrefKeys::kMusicVolume, kDefaultVolume, 0, 100);
    shownSensitivity_ = StoredPercent(PrefKeys::kCameraSensitivity, kDefaultSensitivity, 25, 200);
    if (Slider* s = SoundSlider.get()) s->SetValue(shownSound_ / 100.0f);
    if (Slider* s = MusicSlider.get()) s->SetValue(shownMusic_ / 100.0f);
    if (Slider* s = SensitivitySlider.get()) s->SetValue(shownSensitivity_ / 100.0f);
    if (Text* t = InvertLabel.get()) t->text = GetPref(PrefKeys::kInvertCamera) ? "On" : "Off";
}

void GameSettings::Update() {
    bool changed = false;
    auto follow = [&](const Ref<Slider>& slider, const char* key, int& shown) {
        const Slider* s = slider.get();
        if (!s) return;
        const int now = ToPercent(s->value);
        // Moves of less than a percent are dropped: with 50 shown, 0.504 still rounds to 50 and
        // writes nothing.
        if (now == shown) return;
        shown = now;
        SetPref(key, now);
        changed = true;
    };
    follow(SoundSlider, PrefKeys::kSoundVolume, shownSound_);
    follow(MusicSlider, PrefKeys::kMusicVolume, shownMusic_);
    follow(SensitivitySlider, PrefKeys::kCameraSensitivity, shownSensitivity_);
    // Runs after all three checks because `ApplyStored` reads back what `follow` has just stored;
    // one call covers several moved sliders.
    if (changed) ApplyStored();
}

void GameSettings::ToggleInvert() {
    // Any nonzero stored value counts as on, and the toggle writes back 0 or 1.
    SetPref(PrefKeys::kInvertCamera, GetPref(PrefKeys::kInvertCamera) ? 0 : 1);
    ShowStored();
    ApplyStored();
}
