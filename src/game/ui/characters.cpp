// Characters, outfits and the small menu helpers.
#include "game/ui/characters.h"

#include "game/persistence/pref_keys.h"
#include "game/persistence/save_manager.h"
#include "game/scripting/click_events.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

namespace {
// Menu components turn stored preferences into what the scene shows, mostly by switching objects
// on and off. The character index drives both the visible model and the material it is drawn with,
// while ownership, outfits and first-time flags have keys of their own. Character and outfit
// choices are read in Awake, so a preference changed later does not restyle an object that is
// already awake. References left empty in the scene data are skipped, and stored indices are
// range-checked before they are used.
void SetActive(const Ref<SceneObject>& o, bool value) {
    if (SceneObject* p = o.get()) p->SetActive(value);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// BuyCharacter

bool BuyCharacter::owned() const {
    return GetPref(PrefKeys::kNerith) != 0;
}

// Also the refresh step after a purchase: Buy calls it again, so it derives the whole stand from
// the stored flag and keeps no state of its own.
void BuyCharacter::Start() {
    const bool have = owned();
    if (Image* lock = CharacterLock.get()) lock->gameObject().SetActive(!have);
    if (BoxCollider* buy = BuyTrigger.get()) buy->gameObject().SetActive(!have);
    if (BoxCollider* select = SelectTrigger.get()) select->SetEnabled(have);
    SetActive(PriceText, !have);
}

void BuyCharacter::Buy() {
    // An owner is never charged again: confirming once more only selects the character.
    if (owned()) {
        Select();
        return;
    }
    SaveManager* cash = SaveManager::GetInstance();
    if (!cash) return;
    // Too little cash swaps the purchase panel for the message and leaves both the balance and the
    // ownership flag untouched.
    if (!cash->HaveCash(Price)) {
        SetActive(BuyPanel, false);
        SetActive(NotEnoughCash, true);
        return;
    }
    if (ParticleSystem* p = Poof.get()) p->Play();
    cash->AddCash(-Price);
    SetPref(PrefKeys::kNerith, 1);
    SetActive(PriceText, true);
    if (ClickEvents* e = Events.get()) e->OnClick.Invoke();  // buying also selects
    // Runs after the flag is stored, so it now reads "owned": the lock, the buy area and the price
    // go away and the select area starts to respond.
    Start();
}

void BuyCharacter::Choose() {
    if (owned())
        Select();
    else
        SetActive(BuyPanel, true);
}

void BuyCharacter::Select() {
    SetActive(BuyPanel, false);
    if (ClickEvents* e = Events.get()) e->OnClick.Invoke();
}

// ---------------------------------------------------------------------------------------------
// CharacterPrefCheck

void CharacterPrefCheck::Awake() {
    const int index = GetPref(PrefKeys::kCharacter);
    // Checked before anything is hidden, so an index that fits no character leaves the scene
    // data's own choice visible.
    if (index < 0 || index >= static_cast<int>(Characters.size())) return;
    for (auto& c : Characters) SetActive(c, false);
    if (SceneObject* chosen = Characters[static_cast<size_t>(index)].get()) {
        chosen->transform().SetAsFirstSibling();
        chosen->SetActive(true);
    }
}

// ---------------------------------------------------------------------------------------------
// ClothesManager

void ClothesManager::Awake() {
    if (Pref.empty()) return;
    // A stored index that fits no outfit is ignored here; passing it to ChangeClothes would
    // undress the model.
    const int stored = GetPref(Pref.c_str());
    if (stored >= 0 && stored < static_cast<int>(Outfits.size())) ChangeClothes(stored);
}

void ClothesManager::ChangeClothes(int outfitindex) {
    // Hiding comes before showing because a piece may belong to two outfits: done the other way
    // round, the old outfit would take the shared piece away again.
    for (auto& outfit : Outfits)
        for (auto& piece : outfit.Clothes) SetActive(piece, false);
    // An index out of range undresses the model but keeps worn_ and the stored choice, so
    // NextOutfit carries on from the last real outfit.
    if (outfitindex < 0 || outfitindex >= static_cast<int>(Outfits.size())) return;
    worn_ = outfitindex;
    if (!Pref.empty()) SetPref(Pref.c_str(), outfitindex);
    for (auto& piece : Outfits[static_cast<size_t>(outfitindex)].Clothes) SetActive(piece, true);
}

void ClothesManager::NextOutfit() {
    // With three outfits and number 2 worn, (2 + 1) % 3 gives 0. The empty check also keeps the
    // modulo from dividing by zero.
    if (!Outfits.empty()) ChangeClothes((worn_ + 1) % static_cast<int>(Outfits.size()));
}

// ---------------------------------------------------------------------------------------------
// CharacterSkin

void CharacterSkin::Awake() {
    const int index = Character >= 0 ? Character : GetPref(PrefKeys::kCharacter);
    if (index < 0 || index >= static_cast<int>(Skins.size()) || !BaseMaterial) return;
    const MaterialRef skin = Skins[static_cast<size_t>(index)];
    if (!skin || skin == BaseMaterial) return;
    std::vector<Renderer*> renderers;
    gameObject().GetComponentsInChildren<Renderer>(renderers, true);
    for (Renderer* r : renderers) {
        // Works on a copy and hands it back only when a slot changed: {base, other, base} becomes
        // {skin, other, skin}, and a renderer that never used the base material keeps its list
        // untouched.
        std::vector<MaterialRef> list = r->sharedMaterials;
        bool changed = false;
        for (MaterialRef& m : list)
            if (m == BaseMaterial) {
                m = skin;
                changed = true;
            }
        if (changed) r->SetSharedMaterials(std::move(list));
    }
}

// ---------------------------------------------------------------------------------------------
// TutorialPrefCheck

void TutorialPrefCheck::Check() {
    if (GetPref(Pref.c_str()) != 0) return;
    // The flag is stored after the event, so listeners still read it as unset, and a
    // ChangeStatus(false) made by one of them is overwritten with 1.
    IfFirstTime.Invoke();
    SetPref(Pref.c_str(), 1);
}

void TutorialPrefCheck::ChangeStatus(bool status) {
    // False makes the next Check fire again; true suppresses the event even if it never fired.
    SetPref(Pref.c_str(), status ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// RandomBG

void RandomBG::OnEnable() {
    if (LoadingBgs.empty()) return;
    // The picture goes to an Image on this same object; without one nothing happens.
    Image* image = GetComponent<Image>();
    if (!image) return;
    const int n = static_cast<int>(LoadingBgs.size());
    image->sprite = LoadingBgs[static_cast<size_t>(Random::Global().Range(0, n))];
}

// ---------------------------------------------------------------------------------------------
// BGM

void BGM::Start() {
    world().DontDestroyOnLoad(gameObject());
}
