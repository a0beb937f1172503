// Scene-data names of the HUD and the mission flow: fields and the operations buttons bind to.
#include "game/ui/hud_types.h"

#include "game/core/timer.h"
#include "game/scripting/instance_manager.h"
#include "game/ui/fading.h"
#include "game/ui/fill_label.h"
#include "game/ui/proximity_display.h"
#include "game/ui/ui_manager.h"
#include "platform/audio/audio_codec.h"
#include "platform/reflect/registry.h"
#include "platform/ui/tween_animation.h"
#include "platform/ui/ui.h"

namespace {
// Binds the HUD, mission flow, fading, environment loading and timer components to their data
// names, and puts range checks on some numeric fields. A checked field takes a predicate and a
// phrase that describes the accepted values, so the two belong together when a limit changes.
// Several chains end with `Instance`, which hands the registry an accessor for the type's current
// object. The chains touch no live component; they only describe types.
bool AboveZero(const int& v) {
    return v > 0;
}
// Both ends are open: 40 passes, 0 and 100000 do not. Infinity fails the upper limit, and NaN
// fails too because every ordered comparison with it is false.
bool Distance(const float& v) {
    return v > 0 && v < 100000;
}
// Zero is allowed on purpose: `ProximityDisplay::Update` takes it as an instant change and does
// not divide by it. The upper end is open, so 59.9 passes and 60 does not.
bool FadeSeconds(const float& v) {
    return v >= 0 && v < 60;
}
}  // namespace

void RegisterHudTypes(Registry& r) {
    // `Total` has to be at least 1; 0 and negative values are refused. The predicate takes `const
    // int&` to match the type of the field it guards.
    r.Component<FillLabel>("FillLabel")
        .Field("Bar", &FillLabel::Bar)
        .Field("Format", &FillLabel::Format)
        .Field("Total", &FillLabel::Total, AboveZero, "a whole number above 0")
        .Operation("SetFormat", &FillLabel::SetFormat);

    // The two distances are checked one at a time, so nothing here compares them. The display
    // copes by hiding only beyond the larger one: with `ShowWithin` 40 and `HideBeyond` 30 it
    // hides past 40. `Subjects` needs no check, as empty and inactive entries are skipped when the
    // distance is measured.
    r.Component<ProximityDisplay>("ProximityDisplay")
        .Field("Subjects", &ProximityDisplay::Subjects)
        .Field("ShowWithin", &ProximityDisplay::ShowWithin, Distance, "metres above 0")
        .Field("HideBeyond", &ProximityDisplay::HideBeyond, Distance, "metres above 0")
        .Field("FadeTime", &ProximityDisplay::FadeTime, FadeSeconds, "seconds, 0 to 60");

    // The mission flow tests its widget references before using them, so a scene may leave out a
    // panel, label or button and just loses that effect. `ShowPanel` and `StartLoading` are not
    // offered by name; they are reached through operations such as `MissionFailed` and `Restart`.
    // `Init` is an operation too, although `UIManager` normally arranges that call itself.
    r.Component<UIManager>("UIManager")
        .Field("InitFromGameManager", &UIManager::InitFromGameManager)
        .Field("ActionButton", &UIManager::ActionButton)
        .Field("ControlsGroup", &UIManager::ControlsGroup)
        .Field("HUDIndicatorGroup", &UIManager::HUDIndicatorGroup)
        .Field("TimelineCanvas", &UIManager::TimelineCanvas)
        .Field("HintPanel", &UIManager::HintPanel)
        .Field("Controls", &UIManager::Controls)
        .Field("MissionRewardTxt", &UIManager::MissionRewardTxt)
        .Field("HintTxt", &UIManager::HintTxt)
        .Field("MissionCompletePanel", &UIManager::MissionCompletePanel)
        .Field("MissionFailedPanel", &UIManager::MissionFailedPanel)
        .Field("PausePanel", &UIManager::PausePanel)
        .Field("ButtonSound", &UIManager::ButtonSound)
        .Field("NextLevelBtn", &UIManager::NextLevelBtn)
        .Field("RandomLevelBtn", &UIManager::RandomLevelBtn)
        .Field("Loading", &UIManager::Loading)
        .Field("LoadingSlider", &UIManager::LoadingSlider)
        .Field("NPCPoint", &UIManager::NPCPoint)
        .Field("ContainerTrans", &UIManager::ContainerTrans)
        .Field("SitPoint", &UIManager::SitPoint)
        .Field("CarPoint", &UIManager::CarPoint)
        .Field("BrakkaHealth", &UIManager::BrakkaHealth)
        .Field("AxeHand", &UIManager::AxeHand)
        .Field("AxeBack", &UIManager::AxeBack)
        .Field("AxeButton", &UIManager::AxeButton)
        .Field("TimeLineSkipButton", &UIManager::TimeLineSkipButton)
        .Operation("Init", &UIManager::Init)
        .Operation("Focus", &UIManager::Focus)
        .Operation("MissionComplete", &UIManager::MissionComplete)
        .Operation("MissionFailed", &UIManager::MissionFailed)
        .Operation("ChangeHint", &UIManager::ChangeHint)
        .Operation("PressButton", &UIManager::PressButton)
        .Operation("Next", &UIManager::Next)
        .Operation("RandomLevel", &UIManager::RandomLevel)
        .Operation("SkipLevel", &UIManager::SkipLevel)
        .Operation("Restart", &UIManager::Restart)
        .Operation("MainMenu", &UIManager::MainMenu)
        .Operation("LoadScene", &UIManager::LoadScene)
        .Operation("Resume", &UIManager::Resume)
        .Operation("TimelineCanvasHandle", &UIManager::TimelineCanvasHandle)
        .Operation("TickUpdate", &UIManager::TickUpdate)
        .Operation("HudFader", &UIManager::HudFader)
        .Instance(&UIManager::InstanceComponent);

    // This `TimelineCanvas` is separate from the field of the same name on `UIManager`.
    // `UIManager::Resume` switches this one on, while `UIManager::TimelineCanvasHandle` switches
    // the manager's own, so the data has to set each of them.
    r.Component<InstanceManager>("InstanceManager")
        .Field("TimelineCanvas", &InstanceManager::TimelineCanvas)
        .Operation("ChangeHint", &InstanceManager::ChangeHint)
        .Operation("SkipLevel", &InstanceManager::SkipLevel)
        .Operation("Pause", &InstanceManager::Pause)
        .Operation("SwitchPlayer", &InstanceManager::SwitchPlayer)
        .Operation("LastLevel", &InstanceManager::LastLevel)
        .Instance(&InstanceManager::InstanceComponent);

    // The numbers must agree with the values of the `FadingMode` enumerators, or a name in the
    // data would select the other mode.
    r.Enum<FadingMode>("FadingMode", {{"FadeOut", 0}, {"FadeIn", 1}});
    // `UIManager` asks the current `Fading` object whether it is covering the screen before it
    // shows a result panel, so a fade registered here can delay that panel.
    r.Component<Fading>("Fading")
        .Field("InitFromGameManager", &Fading::InitFromGameManager)
        .Field("Fader", &Fading::Fader)
        .Field("FadeOutOnLoad", &Fading::FadeOutOnLoad)
        .Field("OnFadeEnd", &Fading::OnFadeEnd)
        .Operation("Init", &Fading::Init)
        .Operation("DoFadingDo", &Fading::DoFadingDo)
        .Operation("DoFadeIn", &Fading::DoFadeIn)
        .Operation("DoFadeOut", &Fading::DoFadeOut)
        .Instance(&Fading::InstanceComponent);

    r.Component<FadeCall>("FadeCall")
        .Field("Speed", &FadeCall::Speed)
        .Operation("Fade", &FadeCall::Fade);

    // "InitActivtityManager" is spelled the same way in the string and in the method. The method
    // may be renamed alone, but the string has to change together with any data that uses it.
    r.Component<EnvironmentSceneLoadManager>("EnvironmentSceneLoadManager")
        .Field("sceneName", &EnvironmentSceneLoadManager::sceneName)
        .Field("Loading", &EnvironmentSceneLoadManager::Loading)
        .Field("LoadingSlider", &EnvironmentSceneLoadManager::LoadingSlider)
        .Field("LoadingText", &EnvironmentSceneLoadManager::LoadingText)
        .Operation("Init", &EnvironmentSceneLoadManager::Init)
        .Operation("LoadScene", &EnvironmentSceneLoadManager::LoadScene)
        .Operation("InitActivtityManager", &EnvironmentSceneLoadManager::InitActivtityManager)
        .Instance(&EnvironmentSceneLoadManager::InstanceComponent);

    // `timeRemaining` and `timerIsRunning` are fields beside `TotalTime`, so data can set the
    // timer's running state as well as its length.
    r.Component<Timer>("Timer")
        .Field("TotalTime", &Timer::TotalTime)
        .Field("timeRemaining", &Timer::timeRemaining)
        .Field("timerIsRunning", &Timer::timerIsRunning)
        .Field("timeText", &Timer::timeText)
        .Field("OnTimerEndEvents", &Timer::OnTimerEndEvents)
        .Operation("StartTimer", &Timer::StartTimer)
        .Operation("DisplayTime", &Timer::DisplayTime);
}
