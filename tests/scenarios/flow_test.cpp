// The whole front-to-back flow, played headless by the shipped input script and the bot: splash,
// main menu, level selection, level 0 with its environment won for real, next, level 1.
#include <gtest/gtest.h>

#include <csignal>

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
        std::vector<std::string> errors;
        GameSystems systems;
        // The shipped build configuration and its ad networks, seeded as a run's default seed.
        EXPECT_TRUE(LoadBuildConfig("content/config/build.json", "", systems, errors));
        systems.ads.seed = 1;
        systems.script = InputScript::Load("content/scripts/flow.json", errors);
        EXPECT_TRUE(systems.script) << (errors.empty() ? "" : errors[0]);
        systems.autoplay = true;  // the level is won by playing it
        scenes = &AddGameSystems(world, std::move(systems));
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
    StepSeconds(
        12.6f);  // menu, play, level selection, level 0; 20 s: paused from the city's button
    EXPECT_EQ(GetPref(PrefKeys::kTotalLevels), 14);
    EXPECT_EQ(GetPref(PrefKeys::kActivity), 0);
    SceneObject* pause = world.Find("HUD/PausePanel");
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->activeInHierarchy());
    EXPECT_EQ(world.Find("HUD/PausePanel/CompleteButton"), nullptr);  // no shortcut to a win
    StepSeconds(1.0f);                                                // 21.5 s: resumed
    EXPECT_FALSE(pause->activeInHierarchy());
    StepSeconds(170);  // the bot fells every tower; the panel opens 8 s after the last
    SceneObject* reward = world.Find("HUD/MissionCompletePanel/Reward");
    ASSERT_NE(reward, nullptr) << "the mission-complete panel is not showing";
    EXPECT_TRUE(reward->activeInHierarchy());
    EXPECT_EQ(reward->GetComponent<Text>()->text, "X100");
    EXPECT_EQ(GetPref(PrefKeys::kUnlockLevel), 1);
    StepSeconds(10);  // next at 195 s, level 1 loads
    EXPECT_EQ(GetPref(PrefKeys::kActivity), 1);

    const std::vector<std::string> order = {"Loaded scene 'Splash' (single)",
                                            "Loaded scene 'MainMenu' (single)",
                                            "Loaded scene 'LevelSelection' (single)",
                                            "Loaded scene 'Gameplay' (single)",
                                            "Loaded scene 'City' (additive)",
                                            "Level0 Activity Start",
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
    RunResult r = RunBrakka({"--headless", "--seconds", "205", "--autoplay", "--script",
                             "content/scripts/flow.json", "--data-dir", data.path()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.Contains("Level0 Activity Completed")) << r.output;
    EXPECT_TRUE(r.Contains("Level1 Activity Start")) << r.output;
    EXPECT_TRUE(r.Contains("Active activities: Level1")) << r.output;
    PreferenceStore stored(data / "prefs.sqlite3");
    EXPECT_EQ(stored.GetInt("UnlockLevel"), 1);
    EXPECT_EQ(stored.GetInt("Activity"), 1);
    EXPECT_EQ(stored.GetInt("TotalLevels"), 14);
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

// kill and Ctrl-C stop a headless run that was told to play for a day: at once, with the stores
// closed and the shell's exit codes.
TEST(FlowBinary, TermAndIntStopAHeadlessRunCleanly) {
    struct Case {
        int signal;
        int exitCode;
    };
    for (Case c : {Case{SIGTERM, 0}, Case{SIGINT, 130}}) {
        SCOPED_TRACE(c.signal);
        TempDir data;
        StoppedRun r = RunBrakkaAndSignal({"--headless", "--level", "3", "--autoplay", "--seconds",
                                           "86400", "--data-dir", data.path()},
                                          "Level3 Activity Start", c.signal);
        ASSERT_GE(r.secondsToExit, 0) << r.output;
        EXPECT_LT(r.secondsToExit, 1.0);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_TRUE(r.Contains("Run ended after")) << r.output;
        PreferenceStore stored(data / "prefs.sqlite3");
        EXPECT_EQ(stored.GetInt("Activity"), 3);
    }
}

}  // namespace
