// The shipped UI as a player's finger meets it: no button of any scene is a developer shortcut,
// an open panel takes every touch behind it, and the pause button is inert under a mission panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "game/core/activity_manager.h"
#include "game/scripting/click_events.h"
#include "game/ui/ui_manager.h"
#include "platform/reflect/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui.h"
#include "play_fixture.h"
#include "run_binary.h"

namespace {

class ShippedUi : public PlayWorld {
  protected:
    // The level, once the fade from black is over, any intro is skipped and the player has
    // control.
    ::testing::AssertionResult Play(int level) {
        auto started = StartLevel(level);
        if (!started) return started;
        return SkipToControl();
    }
    // Presses and releases the pointer on the object's screen centre, through hit-testing.
    void Touch(const std::string& path) {
        SceneObject* o = world.Find(path);
        ASSERT_NE(o, nullptr) << path;
        const RectTransform* rt = o->GetComponent<RectTransform>();
        ASSERT_NE(rt, nullptr) << path;
        const RectTransform::Rect r = rt->ScreenRect();
        const vec2 centre = (r.min + r.max) * 0.5f;
        UiInput::Current()->PointerDown(centre);
        Step();
        UiInput::Current()->PointerUp(centre);
        Step();
    }
};

// Operations that hand a player a win, a loss or levels without playing for them.
const std::set<std::string> kShortcuts = {
    "CurrentActivityComplete", "CurrentActivityFailed", "ActivityComplete", "ActivityFailed",
    "MissionComplete",         "MissionFailed",         "UnlockAllLevels",  "UnlockAllWeapons",
    "NexActivityUnlock",       "UnlockNextLevel",
};

TEST_F(ShippedUi, NoButtonOrTouchAreaOfAnySceneIsADeveloperShortcut) {
    const std::vector<std::string> scenes = {"Splash", "MainMenu", "LevelSelection", "Gameplay"};
    for (const std::string& name : scenes) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(SceneManager::Current()->LoadScene(name, LoadSceneMode::Single));
        StepSeconds(name == "Gameplay" ? 3.0f : 0.2f);  // the city comes in on top of gameplay
        size_t checked = 0;
        auto check = [&](const SceneEvent& e, const SceneObject& where) {
            for (const SceneEvent::Call& c : e.calls) {
                ++checked;
                ASSERT_NE(c.operation, nullptr);
                EXPECT_FALSE(kShortcuts.count(c.operation->name))
                    << where.path() << " calls " << c.text;
            }
        };
        std::vector<Button*> buttons;
        world.FindAll(buttons, true);
        for (Button* b : buttons) check(b->onClick, b->gameObject());
        std::vector<ClickEvents*> areas;
        world.FindAll(areas, true);
        for (ClickEvents* a : areas) check(a->OnClick, a->gameObject());
        EXPECT_GT(checked, 0u);
    }
}

TEST_F(ShippedUi, AMissionPanelTakesEveryTouchAndThePauseButtonIsInertUnderIt) {
    ASSERT_TRUE(Play(0));
    UIManager& ui = *UIManager::Instance();
    ActivityManager::Instance()->CurrentActivityComplete();  // the developer path, on purpose
    Step();
    ASSERT_TRUE(ui.MissionCompletePanel->activeInHierarchy());
    log.Clear();
    StepSeconds(1.0f);
    Touch("TimelineCanvas/PauseButton");
    EXPECT_FALSE(ui.PausePanel->activeInHierarchy()) << "the pause button took a touch";
    Touch("TimelineCanvas/SkipButton");
    Touch("HUD/Controls/AttackButton");
    EXPECT_FALSE(log.Contains("Level0 Activity Failed"));
    EXPECT_FALSE(log.Contains("Level0 Skip"));
    EXPECT_TRUE(ui.MissionCompletePanel->activeInHierarchy());
    EXPECT_FALSE(ui.MissionFailedPanel->activeInHierarchy());
}

TEST_F(ShippedUi, ThePausePanelTakesTheTouchesOfTheControlsUnderIt) {
    ASSERT_TRUE(Play(0));
    Touch("TimelineCanvas/PauseButton");
    UIManager& ui = *UIManager::Instance();
    ASSERT_TRUE(ui.PausePanel->activeInHierarchy());
    // The touch controls lie under the panel now: the punch button is not reached.
    SceneObject* hint = world.Find("HUD/Controls/AttackButton");
    ASSERT_NE(hint, nullptr);
    const RectTransform::Rect r = hint->GetComponent<RectTransform>()->ScreenRect();
    SceneObject* top = UiInput::Current()->HitTest((r.min + r.max) * 0.5f);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->path().rfind("HUD/PausePanel", 0), 0u) << top->path();
    Touch("HUD/PausePanel/ResumeButton");
    EXPECT_FALSE(ui.PausePanel->activeInHierarchy());
}

TEST_F(ShippedUi, TheObjectiveBannerClosesByItselfAndReopensFromTheHelpButton) {
    ASSERT_TRUE(Play(0));
    SceneObject* banner = world.Find("HUD/HintPanel");
    ASSERT_NE(banner, nullptr);
    auto shown = [&] { return banner->transform().localScale().x > 0.5f; };
    StepSeconds(6);  // the level's own objective opened at its start
    EXPECT_FALSE(shown()) << "the objective is still up";
    Touch("TimelineCanvas/HintButton");
    StepSeconds(0.5f);
    EXPECT_TRUE(shown());
    StepSeconds(5.5f);
    EXPECT_FALSE(shown()) << "still up 6 s after it opened";
}

// A picture gone from the content is caught before the game runs, named with every file that
// refers to it.
TEST(ShippedContent, ValidateNamesTheSceneThatRefersToAMissingPicture) {
    TempDir copy;
    namespace fs = std::filesystem;
    fs::copy("content", copy / "content", fs::copy_options::recursive);
    ASSERT_TRUE(fs::remove(copy / "content/ui/loading_city.png"));
    const RunResult r = RunBrakka({"validate", copy / "content"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(r.Contains("content/scenes/main_menu.json: ")) << r.output;
    EXPECT_TRUE(r.Contains("LoadingBgs/0: no picture content/ui/loading_city.png")) << r.output;
    EXPECT_TRUE(r.Contains("content/scenes/level_selection.json: ")) << r.output;
    const RunResult shipped = RunBrakka({"validate"});
    EXPECT_EQ(shipped.exitCode, 0) << shipped.output;
}

}  // namespace
