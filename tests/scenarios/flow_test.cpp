// The whole front-to-back flow, played headless by the shipped input script: splash, main menu,
// level selection, level 0 with its environment, completion, next, level 1.
#include <gtest/gtest.h>

#include "app/game_app.h"
#include "game/persistence/pref_keys.h"
#include "game/types.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input_script.h"
#include "platform/input/touch_controls.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/preference_system.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "run_binary.h"
#include "support/test_world.h"

namespace {

// The systems of a headless run, in the app's order, on the shipped content.
class Flow : public TestWorld {
  protected:
    Flow() {
        world.AddSystem<PreferenceSystem>(dataDir / "prefs.sqlite3");
        scenes = &world.AddSystem<SceneManager>("content");
        world.AddSystem<AudioSystem>(true, "content");
        std::vector<std::string> errors;
        auto script = InputScript::Load("content/scripts/flow.json", errors);
        EXPECT_TRUE(script) << (errors.empty() ? "" : errors[0]);
        if (script) world.AddSystem<InputScriptPlayer>(std::move(*script));
        world.AddSystem<TouchControls>();
        world.AddSystem<UiInput>();
        world.AddSystem<TweenSystem>();
        // The shipped ad networks, seeded as a run with the default seed is.
        GameSystems shipped;
        std::vector<std::string> configErrors;
        EXPECT_TRUE(LoadBuildConfig("content/config/build.json", "", shipped, configErrors));
        shipped.ads.seed = 1;
        world.AddSystem<ads::AdSystem>(world, shipped.ads);
        log.silence = true;
    }
    size_t IndexOf(const std::string& line) const {
        auto& l = log.lines();
        for (size_t i = 0; i < l.size(); ++i)
            if (l[i].text == line) return i;
        return std::string::npos;
    }
    SceneManager* scenes = nullptr;
};

TEST_F(Flow, SplashToLevelOneThroughTheMenusAndTheMissionPanel) {
    ASSERT_TRUE(scenes->LoadScene(0, LoadSceneMode::Single));
    StepSeconds(7.9f);
    EXPECT_EQ(IndexOf("Loaded scene 'MainMenu' (single)"),
              std::string::npos);  // the splash waits 8 s
    // Menu, play, level selection, an interstitial while level 0 and its environment load; 21.5 s:
    // paused.
    StepSeconds(13.8f);
    EXPECT_EQ(GetPref(PrefKeys::kTotalLevels), 10);
    EXPECT_EQ(GetPref(PrefKeys::kActivity), 0);
    ASSERT_NE(world.Find("HUD/PausePanel"), nullptr);
    StepSeconds(0.5f);  // 22 s: completed from the pause panel
    SceneObject* reward = world.Find("HUD/MissionCompletePanel/Reward");
    ASSERT_NE(reward, nullptr) << "the mission-complete panel is not showing";
    EXPECT_EQ(reward->GetComponent<Text>()->text, "X100");
    EXPECT_EQ(GetPref(PrefKeys::kUnlockLevel), 1);
    StepSeconds(37.8f);  // next at 23.5 s, an interstitial while level 1 loads
    EXPECT_EQ(GetPref(PrefKeys::kActivity), 1);

    const std::vector<std::string> order = {"Loaded scene 'Splash' (single)",
                                            "Loaded scene 'MainMenu' (single)",
                                            "Loaded scene 'LevelSelection' (single)",
                                            "Ad shown: Main Ad Network interstitial",
                                            "Loaded scene 'Gameplay' (single)",
                                            "Loaded scene 'City' (additive)",
                                            "Level0 Activity Start",
                                            "Ad closed: Main Ad Network interstitial",
                                            "Level0 Activity Completed",
                                            "Level1 Activity Start"};
    size_t last = 0;
    for (const std::string& line : order) {
        const size_t at = IndexOf(line);
        ASSERT_NE(at, std::string::npos) << "missing: " << line;
        EXPECT_GE(at, last) << "out of order: " << line;
        last = at;
    }
    for (auto& l : log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST(FlowBinary, TheShippedScriptWalksTheFlowHeadless) {
    TempDir data;
    RunResult r = RunBrakka({"--headless", "--seconds", "60", "--script",
                             "content/scripts/flow.json", "--data-dir", data.path()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.Contains("Level0 Activity Completed")) << r.output;
    EXPECT_TRUE(r.Contains("Level1 Activity Start")) << r.output;
    EXPECT_TRUE(r.Contains("Active activities: Level1")) << r.output;
    PreferenceStore stored(data / "prefs.sqlite3");
    EXPECT_EQ(stored.GetInt("UnlockLevel"), 1);
    EXPECT_EQ(stored.GetInt("Activity"), 1);
    EXPECT_EQ(stored.GetInt("TotalLevels"), 10);
}

TEST(FlowBinary, PausingOnTheSplashQuitsAndElsewhereCommitsTheStore) {
    TempDir data;
    const std::string script = data / "pause.json";
    FILE* f = fopen(script.c_str(), "w");
    fputs(R"({ "actions": [ { "at": 2, "pause": true } ] })", f);
    fclose(f);
    RunResult splash =
        RunBrakka({"--headless", "--seconds", "30", "--script", script, "--data-dir", data.path()});
    EXPECT_EQ(splash.exitCode, 0) << splash.output;
    EXPECT_TRUE(splash.Contains("Run ended after 12"))
        << splash.output;  // quit at two seconds, not thirty

    RunResult gameplay = RunBrakka({"--headless", "--level", "3", "--seconds", "4", "--script",
                                    script, "--data-dir", data.path()});
    EXPECT_TRUE(gameplay.Contains("Run ended after 240 frames")) << gameplay.output;
    EXPECT_EQ(PreferenceStore(data / "prefs.sqlite3").GetInt("Activity"), 3);
}

}  // namespace
