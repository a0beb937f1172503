// The shipped level selection as a player meets it: one card per level of the gameplay scene,
// each with its picture, number and name, leading to its own level; a locked card answers a tap
// with a shake, a refusal and a hint, and plays nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/core/activity.h"
#include "game/core/activity_manager.h"
#include "game/persistence/pref_keys.h"
#include "game/ui/locked_level_card.h"
#include "platform/audio/audio_source.h"
#include "platform/reflect/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui.h"
#include "play_fixture.h"

namespace {

// Indexed by zero-based level, so entry 2, "Jets", belongs to the card numbered "Level 3". The
// card loop reads entries 0 to kLevels - 1, so a new level needs a name here as well as a higher
// kLevels.
const char* const kNames[] = {
    "City",       "Tanks",           "Jets",  "Warships", "Lizard monster", "Story",  "Rescue",
    "Containers", "Carrying people", "Stone", "Cars",     "Struggle",       "Stream", "Axe"};
constexpr int kLevels = 14;
const std::string kCards = "LevelCanvas/Levels/Viewport/Content/Level";

class LevelCards : public PlayWorld {
  protected:
    // A failed ASSERT returns from this helper alone and the calling test goes on. The 0.3 s let
    // the scene run its first frames before the cards are read.
    void Open() {
        ASSERT_TRUE(SceneManager::Current()->LoadScene("LevelSelection", LoadSceneMode::Single));
        StepSeconds(0.3f);
    }
    void Tap(SceneObject& o) {
        vec2 p;
        ASSERT_TRUE(ScreenCenterOf(o, p)) << o.path();
        UiInput::Current()->PointerDown(p);
        Step();
        UiInput::Current()->PointerUp(p);
        Step();
    }
    // ASSERT macros need a void function, so a missing card throws instead; GoogleTest catches the
    // exception and fails the test.
    SceneObject& Card(int i) {
        SceneObject* c = world.Find(kCards + std::to_string(i));
        if (!c) throw std::runtime_error("no card " + std::to_string(i));
        return *c;
    }
    // A missing object or label comes back as a marker holding the path, so the comparison fails
    // with the place in its message rather than on a null pointer.
    std::string TextOf(const std::string& path) {
        SceneObject* o = world.Find(path);
        Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
};

TEST_F(LevelCards, OneCardPerLevelOfTheGameplaySceneEachWithItsPictureNumberAndName) {
    Open();
    EXPECT_EQ(GetPref(PrefKeys::kTotalLevels), kLevels);
    for (int i = 0; i < kLevels; ++i) {
        SCOPED_TRACE(i);
        SceneObject& card = Card(i);
        const std::string path = kCards + std::to_string(i);
        Image* picture = card.GetComponent<Image>();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->sprite, "ui/level_" + std::to_string(i) + ".png");
        EXPECT_EQ(TextOf(path + "/Number"), "Level " + std::to_string(i + 1));
        EXPECT_EQ(TextOf(path + "/Name"), kNames[i]);
        Button* b = card.GetComponent<Button>();
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->onClick.calls.size(), 1u);
        const SceneEvent::Call& play = b->onClick.calls[0];
        ASSERT_NE(play.operation, nullptr);
        EXPECT_EQ(play.operation->name, "PlayLevel");
        // The pointer is null when the argument holds another type, so the type is checked before
        // the value.
        const int* arg = std::get_if<int>(&play.arg);
        ASSERT_NE(arg, nullptr);
        EXPECT_EQ(*arg, i) << "the card plays another level";
        // Child 0 is the open look, child 1 the lock (hidden on an open card).
        ASSERT_GE(card.transform().childCount(), 2u);
        Transform& lockLook = *card.transform().GetChild(1);
        EXPECT_EQ(lockLook.gameObject().name, "Lock");
        ASSERT_GE(lockLook.childCount(), 1u);
        Image* lock = lockLook.GetChild(0)->gameObject().GetComponent<Image>();
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(lock->sprite, "ui/icon_lock.png");
    }
    // Cards run from Level0 to Level13, so a Level14 would be one too many.
    EXPECT_EQ(world.Find(kCards + std::to_string(kLevels)), nullptr) << "a card with no level";

    // Every card's level is an activity of the gameplay scene, and no activity lacks its card:
    // next, skip and random count on "TotalLevels" to stay among them.
    ASSERT_TRUE(StartLevel(0));
    ActivityManager* m = ActivityManager::Instance();
    ASSERT_NE(m, nullptr);
    std::set<int> levels;
    for (const ActivityData& row : m->Activity) {
        EXPECT_NE(row.m_Activity.get(), nullptr) << "level " << row.LevelIndex;
        levels.insert(row.LevelIndex);
    }
    std::set<int> cards;
    for (int i = 0; i < kLevels; ++i) cards.insert(i);
    // Equality works both ways: an activity 14 without a card fails, and so does a card 5 without
    // an activity.
    EXPECT_EQ(levels, cards);
}

TEST_F(LevelCards, ALockedCardShakesPlaysItsRefusalAndSaysWhichLevelOpensIt) {
    // Stored before the scene opens, so the cards find it there. A value of 1 leaves card 1 open
    // and card 2 locked, the pair this test taps.
    SetPref(PrefKeys::kUnlockLevel, 1);
    Open();
    SceneObject& locked = Card(2);
    Button* button = locked.GetComponent<Button>();
    ASSERT_FALSE(button->interactable);
    EXPECT_TRUE(locked.transform().GetChild(1)->gameObject().activeSelf()) << "the lock shows";
    EXPECT_FALSE(locked.transform().GetChild(0)->gameObject().activeSelf());
    auto* rt = locked.GetComponent<RectTransform>();
    const float rest = rt->anchoredPosition.x;
    AudioSource* audio = world.Find("LevelSelection")->GetComponent<AudioSource>();
    // Silence before the tap makes the later isPlaying check evidence that the tap started the
    // sound.
    ASSERT_FALSE(audio->isPlaying());

    Tap(locked);
    SceneObject* message = world.Find("LevelCanvas/LockedMessage");
    ASSERT_TRUE(message && message->activeSelf()) << "no hint after the tap";
    // Labels are one higher than indices: card 2 reads as Level 3, and card 1, whose win opens it,
    // as Level 2.
    EXPECT_EQ(message->GetComponent<Text>()->text, "Win Level 2 to play Level 3");
    EXPECT_TRUE(audio->isPlaying()) << "no refusal sound";
    EXPECT_TRUE(locked.GetComponent<LockedLevelCard>()->shaking());
    float widest = 0;
    // The offset is sampled every frame because the shake is brief: after these 30 frames the card
    // must be back at rest, and a single look then would miss the peak.
    for (int f = 0; f < 30; ++f) {
        Step();
        widest = std::max(widest, std::abs(rt->anchoredPosition.x - rest));
    }
    EXPECT_GT(widest, 5.0f) << "the card did not shake";
    EXPECT_FLOAT_EQ(rt->anchoredPosition.x, rest) << "the card is back in its place";
    EXPECT_EQ(GetPref(PrefKeys::kActivity), 0) << "a locked card plays nothing";
    StepSeconds(2);
    EXPECT_FALSE(message->activeSelf()) << "the hint goes away by itself";
    // This must come before the open card is tapped, since that tap logs the same line. The two
    // seconds waited are longer than the one second an open card is given below to load the scene.
    EXPECT_FALSE(log.Contains("Loaded scene 'Gameplay' (single)"));

    // An open card plays its level without a word of refusal.
    Tap(Card(1));
    EXPECT_FALSE(message->activeSelf());
    EXPECT_EQ(GetPref(PrefKeys::kActivity), 1);
    StepSeconds(1);
    EXPECT_TRUE(log.Contains("Loaded scene 'Gameplay' (single)"));
}

}  // namespace
