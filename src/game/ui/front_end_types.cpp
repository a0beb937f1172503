// The front-end scenes, characters and outfits as scene data sees them.
#include "game/ui/front_end_types.h"

#include "game/scripting/click_events.h"
#include "game/ui/characters.h"
#include "game/ui/front_end.h"
#include "game/ui/locked_level_card.h"
#include "game/ui/settings.h"
#include "platform/audio/audio_codec.h"
#include "platform/audio/audio_source.h"
#include "platform/camera/impulse_source.h"
#include "platform/physics/box_collider.h"
#include "platform/reflect/registry.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_codec.h"
#include "platform/ui/ui.h"

// Gives the menu, settings, character and outfit components the string names by which data fills
// their fields and buttons call their operations. Each chain starts from one type name and hangs
// member pointers on it; no component behaviour runs here. The strings are the contract with the
// data: a C++ member can be renamed freely while its string stays, but a changed string no longer
// matches data that still uses the old one. State that a component builds while running, such as a
// pending scene load, is left out of the chains.
void RegisterFrontEndTypes(Registry& r) {
    // The splash offers no field: its wait is the constant `kWaitSeconds`, and `operation` is
    // filled once a load is running.
    r.Component<Splash>("Splash").Operation("Quit", &Splash::Quit);

    // Strings such as "PostProcessigOFF" have to match the data letter for letter, so keep their
    // spelling even if the method is renamed. The member pointer also carries the parameter type:
    // `SceneLoad` needs a string, `Sound` a float and `SelectCharacter` an int, so changing a
    // signature changes what a bound button must supply.
    r.Component<MainMenu>("MainMenu")
        .Field("LoadingSlider", &MainMenu::LoadingSlider)
        .Field("Loading", &MainMenu::Loading)
        .Field("ButtonSound", &MainMenu::ButtonSound)
        .Field("DefaultCameraShaker", &MainMenu::DefaultCameraShaker)
        .Field("SoundOffButton", &MainMenu::SoundOffButton)
        .Field("SoundOnButton", &MainMenu::SoundOnButton)
        .Operation("SceneLoad", &MainMenu::SceneLoad)
        .Operation("Sound", &MainMenu::Sound)
        .Operation("SelectCharacter", &MainMenu::SelectCharacter)
        .Operation("PressButton", &MainMenu::PressButton)
        .Operation("Shake", &MainMenu::Shake)
        .Operation("PostProcessigOFF", &MainMenu::PostProcessigOFF)
        .Operation("PostProcessigON", &MainMenu::PostProcessigON)
        .Operation("RateUs", &MainMenu::RateUs)
        .Operation("RateUsWithLink", &MainMenu::RateUsWithLink)
        .Operation("MoreGames", &MainMenu::MoreGames)
        .Operation("MoreGamesWithLink", &MainMenu::MoreGamesWithLink)
        .Operation("PrivacyPolicyWithLink", &MainMenu::PrivacyPolicyWithLink)
        .Operation("Open_PrivacyPolicy", &MainMenu::Open_PrivacyPolicy)
        .Operation("GoogleAnalytic", &MainMenu::GoogleAnalytic)
        .Operation("ShowAds", &MainMenu::ShowAds)
        .Operation("DeviceChecker", &MainMenu::DeviceChecker);

    // The order of `levels` in the data matters, since a button's position says which level it
    // stands for. `unlockLevelNum` is not a field because it comes from the preference store when
    // the screen opens.
    r.Component<LevelSelection>("LevelSelection")
        .Field("loading", &LevelSelection::loading)
        .Field("loadingSlider", &LevelSelection::loadingSlider)
        .Field("levels", &LevelSelection::levels)
        .Field("ButtonSound", &LevelSelection::ButtonSound)
        .Operation("PlayLevel", &LevelSelection::PlayLevel)
        .Operation("BackButton", &LevelSelection::BackButton)
        .Operation("PressButton", &LevelSelection::PressButton)
        .Operation("ShowAds", &LevelSelection::ShowAds)
        .Operation("ShowRewarded", &LevelSelection::ShowRewarded);

    // The pages need no field, as they are the children of this object. `pos` is rebuilt every
    // frame, so a value from data would be lost at once.
    r.Component<swipeMenu>("swipeMenu").Field("scrollbar", &swipeMenu::scrollbar);

    // The numbers are bound without a range check because the card clamps them when it uses them:
    // a `ShakeTime` of 9 shakes for 5 seconds, and a negative `MessageTime` counts as 0.
    r.Component<LockedLevelCard>("LockedLevelCard")
        .Field("Message", &LockedLevelCard::Message)
        .Field("Hint", &LockedLevelCard::Hint)
        .Field("Sound", &LockedLevelCard::Sound)
        .Field("Audio", &LockedLevelCard::Audio)
        .Field("ShakeWidth", &LockedLevelCard::ShakeWidth)
        .Field("ShakeTime", &LockedLevelCard::ShakeTime)
        .Field("MessageTime", &LockedLevelCard::MessageTime)
        .Operation("Refuse", &LockedLevelCard::Refuse);

    r.Component<ClickEvents>("ClickEvents")
        .Field("OnClick", &ClickEvents::OnClick)
        .Operation("Click", &ClickEvents::Click);

    r.Component<BuyCharacter>("BuyCharacter")
        .Field("BuyTrigger", &BuyCharacter::BuyTrigger)
        .Field("SelectTrigger", &BuyCharacter::SelectTrigger)
        .Field("CharacterLock", &BuyCharacter::CharacterLock)
        .Field("Price", &BuyCharacter::Price)
        .Field("NotEnoughCash", &BuyCharacter::NotEnoughCash)
        .Field("BuyPanel", &BuyCharacter::BuyPanel)
        .Field("PriceText", &BuyCharacter::PriceText)
        .Field("Events", &BuyCharacter::Events)
        .Field("Poof", &BuyCharacter::Poof)
        .Operation("Buy", &BuyCharacter::Buy)
        .Operation("Choose", &BuyCharacter::Choose)
        .Operation("Select", &BuyCharacter::Select);

    r.Component<CharacterPrefCheck>("CharacterPrefCheck")
        .Field("Characters", &CharacterPrefCheck::Characters);

    // `Outfit` is a record, not a component: a plain value with a named field, which is not
    // attached to a scene object by itself.
    r.Record<Outfit>("Outfit").Field("Clothes", &Outfit::Clothes);
    r.Component<ClothesManager>("ClothesManager")
        .Field("Outfits", &ClothesManager::Outfits)
        .Field("Pref", &ClothesManager::Pref)
        .Operation("ChangeClothes", &ClothesManager::ChangeClothes)
        .Operation("NextOutfit", &ClothesManager::NextOutfit);
    // The sliders need no operation, since `GameSettings::Update` polls their values; only the
    // invert button has to call in. The settings themselves are not fields because they live in
    // the preference store.
    r.Component<GameSettings>("GameSettings")
        .Field("SoundSlider", &GameSettings::SoundSlider)
        .Field("MusicSlider", &GameSettings::MusicSlider)
        .Field("SensitivitySlider", &GameSettings::SensitivitySlider)
        .Field("InvertLabel", &GameSettings::InvertLabel)
        .Operation("ToggleInvert", &GameSettings::ToggleInvert);
    r.Component<CharacterSkin>("CharacterSkin")
        .Field("BaseMaterial", &CharacterSkin::BaseMaterial)
        .Field("Skins", &CharacterSkin::Skins)
        .Field("Character", &CharacterSkin::Character);

    r.Component<TutorialPrefCheck>("TutorialPrefCheck")
        .Field("Pref", &TutorialPrefCheck::Pref)
        .Field("IfFirstTime", &TutorialPrefCheck::IfFirstTime)
        .Operation("Check", &TutorialPrefCheck::Check)
        .Operation("ChangeStatus", &TutorialPrefCheck::ChangeStatus);

    r.Component<RandomBG>("RandomBG").Field("LoadingBgs", &RandomBG::LoadingBgs);

    // No fields or operations, so the chain registers just the type name. `GameSettings` finds the
    // music object by its tag "BGM", not by this component, so an object needs that tag for the
    // music slider to reach it.
    r.Component<BGM>("BGM");
}
