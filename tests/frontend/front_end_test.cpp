// The splash, the main menu, level selection and the level carousel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_app.h"
#include "frontend_fixture.h"
#include "game/ads/ad_ids.h"
#include "game/persistence/pref_keys.h"
#include "game/ui/front_end.h"
#include "platform/audio/audio.h"
#include "platform/core/time.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui.h"

namespace {

// A level-selection screen with `buttons` level buttons in their locked look.
std::string LevelScreen(int buttons) {
    // refs gathers the "#LevelN" references and objects the entries they point at. A reference
    // gets a comma only from the second on, but each object entry starts with one because it
    // follows the Loading object. With no buttons both stay empty, which leaves an empty levels
    // array and no stray comma.
    std::string refs, objects;
    for (int i = 0; i < buttons; ++i) {
        const std::string id = "Level" + std::to_string(i);
        refs += (i ? ", \"#" : "\"#") + id + "\"";
        objects += R"(, { "id": ")" + id + R"(", "components": [
            { "type": "Button", "interactable": false } ],
            "children": [ { "name": "Open", "active": false }, { "name": "Lock" } ] })";
    }
    // The result is a bare run of object entries without enclosing brackets, so it fits both Load
    // and the "objects" array of a scene file.
    return R"({ "id": "Select", "components": [
        { "type": "LevelSelection", "loading": "#Loading", "loadingSlider": "#Loading/Bar",
          "levels": [ )" +
           refs + R"( ] } ] },
        { "id": "Loading", "active": false, "children": [
            { "name": "Bar", "components": [ { "type": "Image", "fillAmount": 0 } ] } ] })" +
           objects;
}

// Adds scene handling to the front-end fixture. NewScene gives each round of a case loop an empty
// scene, while Scenes writes a small build to disk for tests that switch scenes by name.
class FrontEndScenes : public FrontEnd {
  protected:
    // Rounds of a loop reuse the same ids, and Named returns the first object with a matching
    // path. Unloading the old scene first keeps a new round from reading the buttons or pages of
    // the last one.
    void NewScene() {
        if (Scene* s = world.activeScene()) world.UnloadScene(*s);
        world.SetActiveScene(&world.CreateScene("Test"));
    }

    // A content folder whose build lists `scenes` (name, then file text) in this order.
    SceneManager& Scenes(const std::vector<std::pair<std::string, std::string>>& scenes) {
        // The scene files and build.json are on disk before the manager is created at the end, so
        // it never meets a half-written content folder.
        std::string list;
        for (auto& [name, text] : scenes) {
            list += std::string(list.empty() ? "" : ", ") + R"({ "name": ")" + name +
                    R"(", "path": "scenes/)" + name + R"(.json" })";
            Write("scenes/" + name + ".json",
                  R"({ "name": ")" + name + R"(", "objects": [ )" + text + " ] }");
        }
        Write("build.json", R"({ "scenes": [ )" + list + R"( ], "layers": [ "Default" ] })");
        return world.AddSystem<SceneManager>(content.path());
    }

    // Dereferences the active scene unchecked, so a scene must be active when this is called.
    const std::string& ActiveScene() const { return world.activeScene()->name; }
};

// ---------------------------------------------------------------------------------------------
// Level selection

TEST_F(FrontEndScenes, LevelButtonsUnlockUpToTheStoredLevelAndNeverBeyondTheLast) {
    // The open count is the stored level plus one, held between 1 and the number of buttons: 3 of
    // 10 opens buttons 0 to 3, 25 stops at 10, and -2 still opens the first. A screen without
    // buttons opens nothing and must still start without trouble.
    struct Case {
        int stored;    // "UnlockLevel"
        int buttons;   // level buttons on the screen
        int unlocked;  // buttons 0 .. unlocked-1 open afterwards
    };
    for (Case c : {Case{0, 10, 1}, Case{3, 10, 4}, Case{10, 10, 10}, Case{25, 10, 10},
                   Case{-2, 10, 1}, Case{4, 0, 0}}) {
        SCOPED_TRACE("UnlockLevel " + std::to_string(c.stored) + ", " + std::to_string(c.buttons) +
                     " buttons");
        NewScene();
        log.Clear();
        SetPref(PrefKeys::kUnlockLevel, c.stored);
        // 99 matches no case's button count, so the check below passes only if the screen itself
        // wrote the total.
        SetPref(PrefKeys::kTotalLevels, 99);
        Load(LevelScreen(c.buttons));
        Step();
        EXPECT_EQ(GetPref(PrefKeys::kTotalLevels), c.buttons);
        EXPECT_TRUE(log.Has(std::to_string(c.stored)));
        EXPECT_TRUE(log.Has("Unlocked Level : " + std::to_string(c.stored)));
        for (int i = 0; i < c.buttons; ++i) {
            const std::string id = "Level" + std::to_string(i);
            // The three signs of a button must agree. With 3 stored, button 3 is clickable and
            // shows Open, while button 4 is not and shows Lock.
            const bool open = i < c.unlocked;
            EXPECT_EQ(Get<Button>(id).interactable, open) << id;
            EXPECT_EQ(Named(id + "/Open").activeSelf(), open) << id;
            EXPECT_EQ(Named(id + "/Lock").activeSelf(), !open) << id;
        }
    }
}

// Each way off the screen starts a load, and the bar shows the load's progress divided by 0.9.
// Playing stores the chosen level first; going back leaves the stored one alone.
TEST_F(FrontEndScenes, PlayAndBackLoadBehindTheOverlayWithTheBarAtProgressOverNineTenths) {
    struct Case {
        const char* action;
        const char* scene;
        int activity;  // stored "Activity" afterwards
    };
    for (Case c : {Case{"play", "Gameplay", 4}, Case{"back", "MainMenu", 7}}) {
        SCOPED_TRACE(c.action);
        TempDir fresh;  // each case its own world with its own scene manager
        // The fixture's world is shut down before w takes over, as SetPref and Time are called
        // without naming a world. Named and Step still belong to the fixture's world, so w is
        // stepped and searched directly below.
        worldPtr->Shutdown();
        World w;
        // The fixture gave a preference store only to its own world. This one lies in the round's
        // own folder, so the second round doesn't see the level stored by the first.
        w.AddSystem<PreferenceSystem>(fresh / "prefs.sqlite3");
        const std::string root = fresh.path();
        std::filesystem::create_directories(root + "/scenes");
        std::ofstream(root + "/build.json") << R"({ "scenes": [
            { "name": "Select", "path": "scenes/select.json" },
            { "name": "Gameplay", "path": "scenes/gameplay.json" },
            { "name": "MainMenu", "path": "scenes/menu.json" } ] })";
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before the scene manager is created.
        std::ofstream(root + "/scenes/select.json")
            << R"({ "name": "Select", "objects": [ )" + LevelScreen(5) + " ] }";
        std::ofstream(root + "/scenes/gameplay.json") << R"({ "name": "Gameplay", "objects": [] })";
        std::ofstream(root + "/scenes/menu.json") << R"({ "name": "MainMenu", "objects": [] })";
        SceneManager& sm = w.AddSystem<SceneManager>(root);
        ASSERT_NE(sm.LoadScene("Select"), nullptr);
        w.Frame(1.0f / 60);

        // 7 differs from the level played, 4, so the check tells a written value from an untouched
        // one.
        SetPref(PrefKeys::kActivity, 7);
        Time::SetTimeScale(0.25f);  // left in slow motion
        SceneObject* select = nullptr;
        w.ForEachObject([&](SceneObject& o) {
            if (o.name == "Select") select = &o;
        });
        ASSERT_NE(select, nullptr);
        auto& screen = *select->GetComponent<LevelSelection>();
        // Taken while the screen is alive. The Ref turns false once its image is destroyed, which
        // the last check of the round relies on.
        Ref<Image> bar = screen.loadingSlider;
        if (std::string(c.action) == "play")
            screen.PlayLevel(4);
        else
            screen.BackButton();
        EXPECT_EQ(GetPref(PrefKeys::kActivity), c.activity);
        EXPECT_EQ(Time::timeScale(), 1);
        EXPECT_TRUE(screen.loading->activeSelf());
        ASSERT_TRUE(screen.asynLoading);
        auto op = screen.asynLoading;
        op->allowSceneActivation = false;  // hold the built scene back to see the bar full
        std::vector<float> fills;
        for (int i = 0; i < 3; ++i) {
            w.Frame(1.0f / 60);
            fills.push_back(bar->fillAmount);
        }
        ASSERT_EQ(fills.size(), 3u);
        // Progress of 0, 0.45 and 0.9 gives fills of 0, 0.5 and 1. The bar is therefore full while
        // the new scene is still held back.
        EXPECT_FLOAT_EQ(fills[0], 0);
        EXPECT_FLOAT_EQ(fills[1], 0.5f);
        EXPECT_FLOAT_EQ(fills[2], 1);
        op->allowSceneActivation = true;
        w.Frame(1.0f / 60);
        EXPECT_EQ(w.activeScene()->name, c.scene);
        EXPECT_FALSE(bar);  // the selection screen went with its scene
    }
}

// ---------------------------------------------------------------------------------------------
// Splash

TEST_F(FrontEndScenes, SplashWaitsEightScaledSecondsThenLoadsTheMenuAndTheMusicStays) {
    // Only the splash scene contains music, so a BGM object found in the menu must have come
    // through the load. It starts muted to make the menu's unmuting visible.
    SceneManager& sm = Scenes({{"Splash", R"(
            { "id": "Splash", "components": [ { "type": "Splash" } ] },
            { "id": "Music", "tag": "BGM", "components": [
                { "type": "AudioSource", "mute": true, "playOnAwake": false }, { "type": "BGM" } ] })"},
                               {"MainMenu", R"(
            { "id": "Menu", "components": [ { "type": "MainMenu" } ] })"}});
    // The second round shows that the wait follows scaled time: at scale 0.5, 7.9 / 0.5 = 15.8
    // seconds of stepping still count as 7.9.
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE("time scale " + std::to_string(scale));
        // The game shows its splash once per run; a second run here starts without the music
        // of the first.
        for (SceneObject* m : world.FindObjectsWithTag("BGM")) world.DestroyNow(*m);
        // Preset to a value other than the expected -1, so that a leftover from the previous round
        // can't pass the check.
        world.application().sleepTimeout = -2;
        ASSERT_NE(sm.LoadScene("Splash"), nullptr);
        Time::SetTimeScale(scale);
        StepSeconds(7.9f / scale);
        EXPECT_EQ(world.application().sleepTimeout, -1);
        EXPECT_EQ(ActiveScene(), "Splash");
        // The scene name alone would not show a load that had already begun; the pending count
        // rules that out.
        EXPECT_EQ(sm.pendingLoads(), 0u);
        // 7.9 and 0.2 make 8.1 scaled seconds, just past the eight-second wait. The extra frames
        // after it let the load finish and the menu start.
        StepSeconds(0.2f / scale);
        Step(3);
        EXPECT_EQ(ActiveScene(), "MainMenu");
        // The music came through the load, and the menu unmuted it.
        std::vector<SceneObject*> music = world.FindObjectsWithTag("BGM");
        ASSERT_EQ(music.size(), 1u);
        // The music now lives in the scene that loads leave alone, which is why the switch to the
        // menu did not destroy it.
        EXPECT_EQ(music[0]->scene(), &world.dontDestroyOnLoadScene());
        EXPECT_FALSE(music[0]->GetComponent<AudioSource>()->mute);
    }
}

TEST_F(FrontEndScenes, SplashQuitsWhenPausedButNotOnResume) {
    Load(R"({ "id": "Splash", "components": [ { "type": "Splash" } ] })");
    Step();
    // Resume comes first because nothing here clears quitRequested; after a quit, the flag could
    // no longer show that resuming leaves it alone.
    world.ApplicationPause(false);
    EXPECT_FALSE(world.application().quitRequested);
    world.ApplicationPause(true);
    EXPECT_TRUE(world.application().quitRequested);
}

// ---------------------------------------------------------------------------------------------
// Main menu

constexpr const char* kMenu = R"(
    { "id": "Menu", "components": [ { "type": "MainMenu", "Loading": "#Loading",
        "LoadingSlider": "#Loading/Bar", "SoundOffButton": "#SoundOff", "SoundOnButton": "#SoundOn" } ] },
    { "id": "Loading", "active": false, "children": [
        { "name": "Bar", "components": [ { "type": "Image", "fillAmount": 0 } ] } ] },
    { "id": "SoundOff", "active": false }, { "id": "SoundOn", "active": false },
    { "id": "Music", "tag": "BGM", "components": [
        { "type": "AudioSource", "mute": true, "playOnAwake": false } ] })";

// Only the two end volumes show a button: 0 the off button, 1 the on button, and 0.5 neither. The
// new-game mark goes from 0 to 1 on a first run, while a value already set, such as 5, is kept.
TEST_F(FrontEndScenes, MenuStartUnmutesTheMusicMarksTheFirstRunAndShowsTheSoundButton) {
    struct Case {
        float volume;
        bool offShown, onShown;
        int newGameBefore, newGameAfter;
    };
    for (Case c :
         {Case{0, true, false, 0, 1}, Case{1, false, true, 1, 1}, Case{0.5f, false, false, 5, 5}}) {
        SCOPED_TRACE("volume " + std::to_string(c.volume));
        NewScene();
        // Set before the menu starts, since the start picks the button from the volume.
        AudioListener::SetVolume(c.volume);
        SetPref(PrefKeys::kNewGame, c.newGameBefore);
        Load(kMenu);
        Step();
        EXPECT_EQ(Named("SoundOff").activeSelf(), c.offShown);
        EXPECT_EQ(Named("SoundOn").activeSelf(), c.onShown);
        EXPECT_EQ(GetPref(PrefKeys::kNewGame), c.newGameAfter);
        EXPECT_FALSE(Get<AudioSource>("Music").mute);
    }
}

TEST_F(FrontEndScenes, SoundOffSurvivesIntoANewWorldAndShowsTheSoundOffButtonAgain) {
    Load(kMenu);
    Step();
    Get<MainMenu>("Menu").Sound(0);
    // The first world ends before the next one is made. The listener volume is process-wide, so
    // the choice made through Sound(0) outlives the world, and the new menu picks its button from
    // it.
    worldPtr.reset();

    World next;
    AssetDatabase assets;
    LoadResult r = LoadSceneText(next, assets, std::string(R"({ "objects": [ )") + kMenu + " ] }",
                                 "scenes/menu.json");
    ASSERT_TRUE(r.ok);
    next.Frame(1.0f / 60);
    bool off = false, on = false;
    next.ForEachObject([&](SceneObject& o) {
        if (o.name == "SoundOff") off = o.activeSelf();
        if (o.name == "SoundOn") on = o.activeSelf();
    });
    EXPECT_TRUE(off);
    EXPECT_FALSE(on);
}

TEST_F(FrontEndScenes, MenuLoadKeepsTheTimeScaleAndAFailedLoadTakesTheOverlayAway) {
    // An empty text gives LevelSelect an empty object list, which is enough for a scene that only
    // has to become active.
    Scenes({{"MainMenu", kMenu}, {"LevelSelect", ""}});
    ASSERT_NE(SceneManager::Current()->LoadScene("MainMenu"), nullptr);
    Step();
    auto& menu = Get<MainMenu>("Menu");

    // Nowhere is not in the build list, so no scene will come to replace the menu. The overlay has
    // to go away again, or it would cover a menu that is still in use.
    menu.SceneLoad("Nowhere");
    EXPECT_TRUE(log.Contains("'Nowhere' couldn't be loaded"));
    EXPECT_FALSE(Named("Loading").activeSelf());

    // Unlike the level selection, which sets the scale back to 1 when it leaves, the menu passes
    // the current scale on to the next scene.
    Time::SetTimeScale(0.5f);
    menu.SceneLoad("LevelSelect");
    EXPECT_TRUE(Named("Loading").activeSelf());
    Step(3);
    EXPECT_EQ(ActiveScene(), "LevelSelect");
    EXPECT_EQ(Time::timeScale(), 0.5f);
}

TEST_F(FrontEndScenes, SelectCharacterAndAnalyticsWithoutAnAdapter) {
    Load(kMenu);
    Step();
    auto& menu = Get<MainMenu>("Menu");
    menu.SelectCharacter(2);
    EXPECT_EQ(GetPref(PrefKeys::kCharacter), 2);
    // The name is logged even though sending fails, and the failure ends in a log line instead of
    // reaching the caller.
    menu.GoogleAnalytic("Level Screen");
    EXPECT_TRUE(log.Has("Level Screen"));
    EXPECT_TRUE(log.Has("Analytic Error"));  // the screen view could not be sent
}

TEST_F(FrontEndScenes, PrivacyPolicyOpensTheShippedConfigurationsAddress) {
    GameSystems systems;
    std::vector<std::string> errors;
    // The path is relative, so the test must run from the folder that holds content. On failure
    // the first error is printed, if there is one.
    ASSERT_TRUE(LoadBuildConfig("content/config/build.json", "", systems, errors))
        << (errors.empty() ? "" : errors[0]);
    std::vector<std::string> opened;
    // Records the address instead of opening it. The lambda refers to a local, so nothing may open
    // an address after the test body ends.
    world.application().urlOpener = [&](const std::string& url) { opened.push_back(url); };
    world.CreateObject("Menu").AddComponent<MainMenu>()->Open_PrivacyPolicy();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], AdIds::PrivacyURL);
    // Searching backwards from position 0 can only match at the very start, so this checks the
    // prefix.
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u);
}

// ---------------------------------------------------------------------------------------------
// Carousel

std::string Carousel(int pages, float value) {
    std::string children;
    for (int i = 0; i < pages; ++i)
        children += std::string(i ? ", " : "") + R"({ "name": "P)" + std::to_string(i) + R"(" })";
    return R"({ "id": "Bar", "components": [ { "type": "Scrollbar", "value": )" +
           std::to_string(value) + R"( } ] },
        { "id": "Pages", "components": [ { "type": "swipeMenu", "scrollbar": "#Bar" } ],
          "children": [ )" +
           children + " ] }";
}

// Page i snaps to i / (pages - 1) and owns the band half a step to either side, edges excluded.
// With five pages the half step is 0.125, so 0.3 lies in page 1's band of 0.125 to 0.375. With
// three pages, 0.25 is the edge between pages 0 and 1 and belongs to neither.
TEST_F(FrontEndScenes, CarouselSnapPositionsAndTheCurrentPage) {
    struct Case {
        int pages;
        float scrollPos;
        std::vector<float> pos;
        int page;  // -1: on a band's edge, no page
    };
    const Case cases[] = {
        {5, 0.3f, {0, 0.25f, 0.5f, 0.75f, 1}, 1},
        {5, 0.9f, {0, 0.25f, 0.5f, 0.75f, 1}, 4},
        {2, 0.49f, {0, 1}, 0},
        {2, 0.51f, {0, 1}, 1},
        {3, 0.25f, {0, 0.5f, 1}, -1},
        {1, 0.7f, {0}, 0},  // one page owns the whole bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pages) + " pages at " + std::to_string(c.scrollPos));
        NewScene();
        Load(Carousel(c.pages, 0));
        auto& menu = Get<swipeMenu>("Pages");
        // No pointer is held in this test, so the position set here stands and is not replaced by
        // the bar's value of 0.
        menu.scroll_pos = c.scrollPos;
        Step();
        // Exact comparison works because these quarters and halves have exact float values.
        EXPECT_EQ(menu.pos, c.pos);
        EXPECT_EQ(menu.CurrentPage(), c.page);
    }
}

TEST_F(FrontEndScenes, CarouselFollowsTheDragWhileHeldThenGlidesAndGrowsTheNearestPage) {
    UiInput& input = world.AddSystem<UiInput>();
    Load(Carousel(5, 0.3f));
    auto& menu = Get<swipeMenu>("Pages");
    auto& bar = Get<Scrollbar>("Bar");
    auto scale = [&](int i) {
        return Named("Pages/P" + std::to_string(i)).transform().localScale();
    };

    // While the pointer is held, scroll_pos copies the bar. Each frame moves x and y a tenth of
    // the way to 1.2 for the current page and to 0.8 for the others: 1 + 0.1 * 0.2 = 1.02 and 1 -
    // 0.1 * 0.2 = 0.98. The z scale drops to 0 at once.
    input.PointerDown({5, 5});
    Step();
    EXPECT_FLOAT_EQ(menu.scroll_pos, 0.3f);
    EXPECT_FLOAT_EQ(bar.value, 0.3f);  // free while held
    EXPECT_FLOAT_EQ(scale(1).x, 1.02f);
    EXPECT_FLOAT_EQ(scale(1).y, 1.02f);
    EXPECT_EQ(scale(1).z, 0);
    EXPECT_FLOAT_EQ(scale(0).x, 0.98f);
    EXPECT_EQ(scale(4).z, 0);
    EXPECT_TRUE(log.Has("Current Selected Level1"));

    // 0.6 lies in page 2's band, 0.375 to 0.625, so the current page changes during the drag.
    bar.SetValue(0.6f);  // the drag moved the bar on
    Step();
    EXPECT_FLOAT_EQ(menu.scroll_pos, 0.6f);
    EXPECT_FLOAT_EQ(bar.value, 0.6f);
    EXPECT_TRUE(log.Has("Current Selected Level2"));

    // After release scroll_pos stays where the drag ended and only the bar glides: 0.6 + 0.1 *
    // (0.5 - 0.6) = 0.59.
    input.PointerUp({5, 5});
    Step();
    EXPECT_FLOAT_EQ(menu.scroll_pos, 0.6f);
    EXPECT_FLOAT_EQ(bar.value, 0.59f);  // a tenth of the way to page 2
    // A tenth of the gap closes per frame, so after 200 frames about 0.9^200 of it is left, far
    // below the tolerance.
    Step(200);
    EXPECT_NEAR(bar.value, 0.5f, 1e-4f);
    EXPECT_NEAR(scale(2).x, 1.2f, 1e-4f);
    EXPECT_NEAR(scale(1).y, 0.8f, 1e-4f);
    EXPECT_NEAR(scale(3).x, 0.8f, 1e-4f);
}

}  // namespace
