// Buying and choosing characters, outfits, first-time flags, loading backgrounds, and the engine
// pieces they stand on (colliders as data, particle systems).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frontend_fixture.h"
#include "game/persistence/pref_keys.h"
#include "game/ui/characters.h"
#include "platform/physics/box_collider.h"
#include "platform/render/particle_system.h"
#include "platform/ui/ui.h"

namespace {

// Checks the character menu's components by loading small JSON scenes, calling the components as
// the menu would, and reading back the stored prefs and the state of the objects. Prefs live
// outside the scene, so a test can store a value, load a scene that reads it, and load again to
// see what was kept. Tests that try several cases in one body call NewScene between them, which
// clears the objects but leaves the prefs. The later tests cover sibling order, particle timing
// and the error texts for bad component data.
class Characters : public FrontEnd {
  protected:
    // Each case loads objects with the same names, so the old scene has to go first or a lookup
    // could find the previous case's object. With no active scene it just creates one.
    void NewScene() {
        if (Scene* s = world.activeScene()) world.UnloadScene(*s);
        world.SetActiveScene(&world.CreateScene("Test"));
    }
};

// The menu's purchase stand for Nerith, whose click handler selects character 1.
constexpr const char* kStand = R"(
    { "id": "Cash", "components": [ { "type": "SaveManager" } ] },
    { "id": "Menu", "components": [ { "type": "MainMenu" } ] },
    { "id": "Nerith", "components": [
        { "type": "ClickEvents",
          "OnClick": [ { "target": "#Menu:MainMenu", "call": "SelectCharacter", "arg": 1 } ] },
        { "type": "ParticleSystem", "playOnAwake": false } ],
      "children": [ { "name": "Lock", "components": [ { "type": "Image" } ] },
                    { "name": "BuyArea", "components": [ { "type": "BoxCollider", "isTrigger": true } ] },
                    { "name": "SelectArea", "components": [ { "type": "BoxCollider" } ] },
                    { "name": "Price" } ] },
    { "id": "BuyPanel" }, { "id": "NotEnough", "active": false },
    { "id": "Stand", "components": [ { "type": "BuyCharacter", "Price": 500,
        "BuyTrigger": "#Nerith/BuyArea", "SelectTrigger": "#Nerith/SelectArea",
        "CharacterLock": "#Nerith/Lock", "NotEnoughCash": "#NotEnough", "BuyPanel": "#BuyPanel",
        "PriceText": "#Nerith/Price", "Events": "#Nerith", "Poof": "#Nerith" } ] })";

TEST_F(Characters, BuyingWithExactlyThePriceUnlocksAndSelectsOneShortShowsTheMessage) {
    struct Case {
        int cash;
        bool bought;
    };
    // The price is 500, so 499 is one short and 500 is just enough. The buying case must stay
    // last, because the check after the loop relies on the purchase it leaves in the prefs.
    for (Case c : {Case{499, false}, Case{500, true}}) {
        SCOPED_TRACE("cash " + std::to_string(c.cash));
        NewScene();
        // The prefs are written before the scene loads, as the stand takes its first appearance
        // from them.
        SetPref(PrefKeys::kCash, c.cash);
        SetPref(PrefKeys::kNerith, 0);
        SetPref(PrefKeys::kCharacter, 0);
        Load(kStand);
        Step();
        // The stand as an unowned character shows it.
        EXPECT_TRUE(Named("Nerith/Lock").activeSelf());
        EXPECT_TRUE(Named("Nerith/BuyArea").activeSelf());
        // The two areas are switched in different ways: the buying area by its object's active
        // state, the selecting area by its collider's enabled state.
        EXPECT_FALSE(Get<BoxCollider>("Nerith/SelectArea").enabled());
        EXPECT_TRUE(Named("Nerith/Price").activeSelf());

        // With 500 the cash drops to 0, the character is marked as owned, and the click handler on
        // "Nerith" stores character 1 as selected. With 499 none of the prefs change, and the
        // purchase panel gives way to the message.
        Get<BuyCharacter>("Stand").Buy();
        EXPECT_EQ(GetPref(PrefKeys::kCash), c.bought ? 0 : c.cash);
        EXPECT_EQ(GetPref(PrefKeys::kNerith), c.bought ? 1 : 0);
        EXPECT_EQ(GetPref(PrefKeys::kCharacter), c.bought ? 1 : 0);
        EXPECT_EQ(Get<ParticleSystem>("Nerith").isPlaying(), c.bought);
        EXPECT_EQ(Named("Nerith/Lock").activeSelf(), !c.bought);
        EXPECT_EQ(Named("Nerith/BuyArea").activeSelf(), !c.bought);
        EXPECT_EQ(Get<BoxCollider>("Nerith/SelectArea").enabled(), c.bought);
        EXPECT_EQ(Named("Nerith/Price").activeSelf(), !c.bought);
        EXPECT_EQ(Named("NotEnough").activeSelf(), !c.bought);
        EXPECT_EQ(Named("BuyPanel").activeSelf(), c.bought);
    }
    // The menu opened again reads the stored purchase.
    NewScene();
    // No pref is set here, so the unlocked look can come from nothing but the stored purchase.
    Load(kStand);
    Step();
    EXPECT_FALSE(Named("Nerith/Lock").activeSelf());
    EXPECT_FALSE(Named("Nerith/BuyArea").activeSelf());
    EXPECT_TRUE(Get<BoxCollider>("Nerith/SelectArea").enabled());
    EXPECT_FALSE(Named("Nerith/Price").activeSelf());
}

TEST_F(Characters, BuyingWithoutACashManagerBuysNothingQuietly) {
    // The cash covers the price twice over, so the missing SaveManager is what has to stop the
    // purchase. The stand's object references are left unset too, and Buy must cope with that.
    SetPref(PrefKeys::kCash, 1000);
    Load(R"({ "id": "Stand", "components": [ { "type": "BuyCharacter", "Price": 500 } ] })");
    Step();
    // Cleared after loading, so the final check sees just what Buy itself logs.
    log.Clear();
    Get<BuyCharacter>("Stand").Buy();
    EXPECT_EQ(GetPref(PrefKeys::kCash), 1000);
    EXPECT_EQ(GetPref(PrefKeys::kNerith), 0);
    EXPECT_TRUE(log.lines().empty());
}

// The fault a player met: confirming the purchase again charged the price again, and the
// character's button always opened the purchase panel.
TEST_F(Characters, AnOwnerIsSelectedForFreeAndNeverChargedAgain) {
    SetPref(PrefKeys::kCash, 1000);
    SetPref(PrefKeys::kNerith, 0);
    SetPref(PrefKeys::kCharacter, 0);
    Load(kStand);
    Step();
    BuyCharacter& stand = Get<BuyCharacter>("Stand");
    // The scene starts with the panel open, so it is closed by hand to make its opening by Choose
    // visible.
    Named("BuyPanel").SetActive(false);
    stand.Choose();  // not owned: the panel asks
    EXPECT_TRUE(Named("BuyPanel").activeSelf());
    EXPECT_EQ(GetPref(PrefKeys::kCharacter), 0);
    stand.Buy();
    // The second call finds the character owned, so the cash goes from 1000 to 500 once and stays
    // there.
    stand.Buy();
    EXPECT_EQ(GetPref(PrefKeys::kCash), 500);
    EXPECT_EQ(GetPref(PrefKeys::kNerith), 1);
    SetPref(PrefKeys::kCharacter, 0);  // the player picked Brakka again meanwhile
    stand.Choose();                    // owned: chosen at once, no panel
    EXPECT_EQ(GetPref(PrefKeys::kCharacter), 1);
    // A successful Buy leaves the panel open, as the exact-price test shows, so by now it must
    // have been closed and not merely left unopened.
    EXPECT_FALSE(Named("BuyPanel").activeSelf());
    EXPECT_EQ(GetPref(PrefKeys::kCash), 500);
}

TEST_F(Characters, TheSelectedCharacterComesFirstAndAloneAnIndexOutsideChangesNothing) {
    struct Case {
        int stored;
        std::vector<std::string> order;  // children of Chars afterwards
        std::vector<bool> active;        // in that order
    };
    // The stored number is a zero-based index into the Characters list. The chosen child moves to
    // the front and the rest keep their order, so 2 turns Brakka, Nerith, Third into Third,
    // Brakka, Nerith. 3 is the first index past the end and -1 lies below the start, and both
    // leave the order and the active states alone.
    const Case cases[] = {
        {2, {"Third", "Brakka", "Nerith"}, {true, false, false}},
        {1, {"Nerith", "Brakka", "Third"}, {true, false, false}},
        {3, {"Brakka", "Nerith", "Third"}, {true, true, true}},
        {-1, {"Brakka", "Nerith", "Third"}, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Character " + std::to_string(c.stored));
        NewScene();
        SetPref(PrefKeys::kCharacter, c.stored);
        Load(R"({ "id": "Chars", "children": [ { "name": "Brakka" }, { "name": "Nerith" },
                                               { "name": "Third" } ] },
                { "id": "Check", "components": [ { "type": "CharacterPrefCheck",
                    "Characters": [ "#Chars/Brakka", "#Chars/Nerith", "#Chars/Third" ] } ] })");
        // There is no Step before this, so the reordering must already be done when Load returns.
        Transform& chars = Named("Chars").transform();
        // This stops the test if a child is missing, since the loop below dereferences all three.
        ASSERT_EQ(chars.childCount(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(chars.GetChild(i)->gameObject().name, c.order[i]);
            EXPECT_EQ(chars.GetChild(i)->gameObject().activeSelf(), c.active[i]) << c.order[i];
        }
    }
}

TEST_F(Characters, SiblingIndexMovesOneChildAndKeepsTheOthersInOrder) {
    struct Case {
        int child;
        size_t index;
        const char* order;
    };
    // The index is the child's place after the move. Moving "a" from 0 to 2 leaves "bc" and puts
    // it behind them, giving "bca". An index of 9 is past the end and counts as the last place,
    // and moving a child to its own place changes nothing.
    for (Case c : {Case{2, 0, "cab"}, Case{0, 2, "bca"}, Case{0, 9, "bca"}, Case{1, 1, "abc"}}) {
        SceneObject& parent = world.CreateObject("Row");
        for (const char* n : {"a", "b", "c"}) world.CreateObject(n, nullptr, &parent.transform());
        parent.transform().GetChild(static_cast<size_t>(c.child))->SetSiblingIndex(c.index);
        std::string order;
        for (Transform* t : parent.transform().children()) order += t->gameObject().name;
        EXPECT_EQ(order, c.order) << "child " << c.child << " to " << c.index;
        // The row is removed at once so that the next case starts without it.
        world.DestroyNow(parent);
    }
}

TEST_F(Characters, ChangeClothesShowsOneOutfitOrNoneOutsideTheList) {
    Load(R"({ "id": "Body", "children": [ { "name": "HatA" }, { "name": "ShirtA" },
                                          { "name": "HatB", "active": false } ] },
            { "id": "Wardrobe", "components": [ { "type": "ClothesManager", "Outfits": [
                { "Clothes": [ "#Body/HatA", "#Body/ShirtA" ] },
                { "Clothes": [ "#Body/HatB" ] } ] } ] })");
    auto& wardrobe = Get<ClothesManager>("Wardrobe");
    struct Case {
        int outfit;
        bool hatA, shirtA, hatB;
    };
    // There are two outfits, so 2 and -1 are both outside the list and must hide all the pieces,
    // not keep the last outfit.
    for (Case c : {Case{1, false, false, true}, Case{0, true, true, false},
                   Case{2, false, false, false}, Case{-1, false, false, false}}) {
        SCOPED_TRACE("outfit " + std::to_string(c.outfit));
        // All the pieces are switched on first, so a hidden piece was hidden by this very call and
        // the order of the cases does not matter.
        for (const char* piece : {"Body/HatA", "Body/ShirtA", "Body/HatB"})
            Named(piece).SetActive(true);
        wardrobe.ChangeClothes(c.outfit);
        EXPECT_EQ(Named("Body/HatA").activeSelf(), c.hatA);
        EXPECT_EQ(Named("Body/ShirtA").activeSelf(), c.shirtA);
        EXPECT_EQ(Named("Body/HatB").activeSelf(), c.hatB);
    }
}

TEST_F(Characters, TutorialFlagFiresOnceUntilItsStatusIsCleared) {
    for (std::string key : {"SwipeHint", ""}) {
        SCOPED_TRACE("key '" + key + "'");
        NewScene();
        // The cash serves as a counter: each time the first-time event fires it adds 10, so it
        // starts from 0 for each key.
        SetPref(PrefKeys::kCash, 0);
        Load(R"({ "id": "Cash", "components": [ { "type": "SaveManager" } ] },
                { "id": "Hint", "components": [ { "type": "TutorialPrefCheck", "Pref": ")" +
             key + R"(", "IfFirstTime": [ { "target": "#Cash:SaveManager", "call": "AddCash",
                                            "arg": 10 } ] } ] })");
        auto& hint = Get<TutorialPrefCheck>("Hint");
        // The first Check fires the event and stores 1, and the second finds the flag and does
        // nothing, so the cash is 10 and not 20.
        hint.Check();
        hint.Check();
        EXPECT_EQ(GetPref(PrefKeys::kCash), 10);
        EXPECT_EQ(GetPref(key.c_str()), 1);
        // Clearing the status stores 0, so the next Check fires again and brings the cash to 20.
        // Setting it to true stores the flag without firing, and the Check after that stays quiet.
        hint.ChangeStatus(false);
        EXPECT_EQ(GetPref(key.c_str()), 0);
        hint.Check();
        EXPECT_EQ(GetPref(PrefKeys::kCash), 20);
        hint.ChangeStatus(true);
        hint.Check();
        EXPECT_EQ(GetPref(PrefKeys::kCash), 20);
    }
}

TEST_F(Characters, RandomBackgroundPicksFromTheListEachTimeItIsShown) {
    Load(R"({ "id": "BG", "components": [ { "type": "Image", "sprite": "keep" },
                { "type": "RandomBG", "LoadingBgs": [ "bg/a", "bg/b", "bg/c" ] } ] },
            { "id": "Plain", "components": [ { "type": "Image", "sprite": "keep" },
                { "type": "RandomBG", "LoadingBgs": [] } ] })");
    SceneObject& bg = Named("BG");
    const std::set<std::string> list{"bg/a", "bg/b", "bg/c"};
    std::set<std::string> seen;
    // If the three pictures are equally likely, the chance that one is missing after 60 draws is
    // about 3 × (2/3)^60, less than one in a billion.
    for (int i = 0; i < 60; ++i) {
        // This refers to the live field, so the value is checked and copied into the set before
        // switching the object off and on picks a new one.
        const std::string& sprite = bg.GetComponent<Image>()->sprite;
        EXPECT_TRUE(list.count(sprite)) << sprite;
        seen.insert(sprite);
        bg.SetActive(false);
        bg.SetActive(true);
    }
    EXPECT_EQ(seen, list);
    // An empty list gives nothing to pick from, so the image keeps the sprite from the data.
    EXPECT_EQ(Get<Image>("Plain").sprite, "keep");
}

TEST_F(Characters, ParticleRunsLastTheirDurationInScaledTimeUnlessLooping) {
    Load(R"({ "id": "Once", "components": [ { "type": "ParticleSystem", "duration": 1 } ] },
            { "id": "Loop", "components": [ { "type": "ParticleSystem", "duration": 1, "loop": true } ] },
            { "id": "Idle", "components": [ { "type": "ParticleSystem", "playOnAwake": false } ] })");
    auto& once = Get<ParticleSystem>("Once");
    auto& loop = Get<ParticleSystem>("Loop");
    auto& idle = Get<ParticleSystem>("Idle");
    EXPECT_TRUE(once.isPlaying());  // started when enabled
    EXPECT_FALSE(idle.isPlaying());
    // The steps stop at 0.9 s and 1.1 s, on either side of the 1 s duration. The looping system
    // wraps at 1, so its time is then about 0.1, with a margin for frame length.
    StepSeconds(0.9f);
    EXPECT_TRUE(once.isPlaying());
    StepSeconds(0.2f);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(loop.isPlaying());
    EXPECT_NEAR(loop.time(), 0.1f, 0.02f);

    idle.Play();
    // At a time scale of 0 the run gets none of the 10 s that follow, so it cannot reach its end.
    world.clock().timeScale = 0;
    StepSeconds(10);
    EXPECT_TRUE(idle.isPlaying());  // frozen with scaled time
    world.clock().timeScale = 1;
    idle.Stop();
    EXPECT_FALSE(idle.isPlaying());

    // Disabling the object stops the run, and enabling it starts a new one from 0 instead of going
    // on from about 0.1.
    Named("Loop").SetActive(false);
    EXPECT_FALSE(loop.isPlaying());
    Named("Loop").SetActive(true);
    EXPECT_TRUE(loop.isPlaying());
    EXPECT_EQ(loop.time(), 0);
}

TEST_F(Characters, BadColliderAndEffectDataIsALocatedError) {
    struct Case {
        const char* component;
        const char* error;
    };
    // The second and fourth cases give just the location, which leaves the wording after it free.
    // In the last one "Fx" exists but has no components, so there is no particle system for the
    // reference to find.
    const Case cases[] = {
        {R"({ "type": "BoxCollider", "size": [1, -2, 1] })",
         "content/scenes/test.json: /objects/0/components/0/size: expected three sizes of 0 or "
         "more, got [1,-2,1]"},
        {R"({ "type": "BoxCollider", "center": "middle" })",
         "content/scenes/test.json: /objects/0/components/0/center"},
        {R"({ "type": "ParticleSystem", "duration": -1 })",
         "content/scenes/test.json: /objects/0/components/0/duration: expected seconds of 0 or "
         "more, got -1"},
        {R"({ "type": "BuyCharacter", "Poof": "#Fx" })",
         "content/scenes/test.json: /objects/0/components/0/Poof"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        // The component is placed first in the first object, which is why the expected paths begin
        // with /objects/0/components/0.
        LoadResult r = LoadSceneString(R"({ "objects": [ { "id": "X", "components": [ )" +
                                       std::string(c.component) + R"( ] }, { "id": "Fx" } ] })");
        ASSERT_FALSE(r.ok);
        ASSERT_FALSE(r.errors.empty());
        // Searching backwards from position 0 can match at the very start alone, so this is a test
        // for a prefix.
        EXPECT_EQ(r.errors.front().rfind(c.error, 0), 0u) << r.errors.front();
    }
}

}  // namespace
