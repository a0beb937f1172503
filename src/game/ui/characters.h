// The menu's characters and their looks: buying Nerith, showing the selected character, outfits,
// first-time flags, random loading backgrounds and the music object that outlives scene loads.
#pragma once

#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/reflect/scene_event.h"
#include "platform/render/material.h"

class BoxCollider;
class ClickEvents;
class Image;
class ParticleSystem;

// The purchase stand of the buyable character: lock picture, price, buy and select touch areas.
class BuyCharacter : public Component {
  public:
    Ref<BoxCollider> BuyTrigger;     // opens the purchase; its object is there only while unowned
    Ref<BoxCollider> SelectTrigger;  // selects the character; enabled only once owned
    Ref<Image> CharacterLock;        // lock picture over the character
    int Price = 0;                   // cash
    Ref<SceneObject> NotEnoughCash;  // message panel of a failed purchase
    Ref<SceneObject> BuyPanel;       // the purchase panel
    Ref<SceneObject> PriceText;      // price label
    Ref<ClickEvents> Events;         // the character's click handler; its OnClick selects it
    Ref<ParticleSystem> Poof;        // played on a successful purchase

    // Shows the stand as the stored "Nerith" says (owned or not).
    void Start() override;
    // Charges the price and selects; for an owner it only selects.
    void Buy();
    // What the character's menu button does: an owner selects, anyone else sees the purchase
    // panel.
    void Choose();
    // Fires the character's click handler (which selects it) and closes the purchase panel.
    void Select();

    bool owned() const;
};

// Shows the selected character's model and hides the others.
class CharacterPrefCheck : public Component {
  public:
    std::vector<Ref<SceneObject>> Characters;  // one per character, in character-index order

    void Awake() override;
};

struct Outfit {
    std::vector<Ref<SceneObject>> Clothes;
};

class ClothesManager : public Component {
  public:
    std::vector<Outfit> Outfits;
    // With a key, the choice is remembered there and the same outfit is worn wherever this
    // model appears (the menu's view, the ape in play); empty: the scene data's outfit stays.
    std::string Pref;

    void Awake() override;
    // Hides every outfit, then shows outfit `outfitindex` (none when it is out of range).
    void ChangeClothes(int outfitindex);
    // The outfit after the one worn, round to the first.
    void NextOutfit();

  private:
    int worn_ = 0;
};

// Dresses a model as the chosen character: every renderer below that draws `BaseMaterial` draws
// the chosen character's own material instead (Nerith's pale fur on the ape's frame).
class CharacterSkin : public Component {
  public:
    MaterialRef BaseMaterial;
    std::vector<MaterialRef> Skins;  // per character index; an empty entry keeps the base
    int Character = -1;              // which one; -1: the stored "Character"

    void Awake() override;
};

// Fires IfFirstTime only the first time Check runs, remembered under the key Pref.
class TutorialPrefCheck : public Component {
  public:
    std::string Pref;  // the preference key; the empty key is a key like any other
    SceneEvent IfFirstTime;

    void Check();
    void ChangeStatus(bool status);
};

// Puts a random picture on the loading screen's image each time it is shown.
class RandomBG : public Component {
  public:
    std::vector<std::string> LoadingBgs;  // sprite names

    void OnEnable() override;
};

// The background music's object (tagged "BGM", carrying the music's AudioSource) survives scene
// loads. It does not look for a copy already alive: it belongs in a scene that loads once.
class BGM : public Component {
  public:
    void Start() override;
};
