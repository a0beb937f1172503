// The shipped gameplay scene, played headless: the stored level picks its activity.
#include <gtest/gtest.h>

#include "run_binary.h"
#include "support/test_world.h"

namespace {

// The tests here start the real binary and judge it by exit code and printed text alone. Each one
// that stores data takes a fresh TempDir, so a level stored by one test cannot choose the activity
// in another.
TEST(GameplayStart, LevelTwoAloneIsActiveWithThePlayerAtItsStart) {
    TempDir data;
    RunResult r = RunBrakka({"--headless", "--scene", "Gameplay", "--level", "2", "--frames", "120",
                             "--data-dir", data.path()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.Contains("Level2 Activity Start\n")) << r.output;
    // The newline closes the match: a list that went on after Level2, or a name such as Level20,
    // would not satisfy it, which is how the test shows that level 2 is alone.
    EXPECT_TRUE(r.Contains("Active activities: Level2\n")) << r.output;
    // On its start point; the ground check settles the ape within a few centimetres of the street.
    EXPECT_TRUE(r.Contains("Player 'Brakka' at (-4.00, 0.0")) << r.output;
    // The height is matched only to its first decimal, so 0.00 to 0.09 passes, while x and z must
    // match to two decimals.
    EXPECT_TRUE(r.Contains(", -12.00)")) << r.output;
    // Its start event fired after the 1.5 s delay (two seconds were played).
    EXPECT_TRUE(r.Contains("Level2 jets take off")) << r.output;
    EXPECT_FALSE(r.Contains("Level0 Activity Start")) << r.output;
}

TEST(GameplayStart, TheStoredLevelSurvivesIntoTheNextRun) {
    TempDir data;
    // Both runs share one data directory, which carries the level across. Level 3 is not the 0
    // that an empty store gives, so the second run's start line is evidence of the stored value.
    ASSERT_EQ(RunBrakka({"--headless", "--level", "3", "--frames", "5", "--data-dir", data.path()})
                  .exitCode,
              0);
    // No --level this time: the level stored by the first run is played again.
    RunResult r = RunBrakka(
        {"--headless", "--scene", "Gameplay", "--frames", "5", "--data-dir", data.path()});
    EXPECT_TRUE(r.Contains("Level3 Activity Start")) << r.output;
}

TEST(GameplayStart, BadCommandLinesAndConfigurationAreRefusedClearly) {
    TempDir data;
    RunResult unknown = RunBrakka(
        {"--headless", "--scene", "NoSuchScene", "--frames", "5", "--data-dir", data.path()});
    EXPECT_NE(unknown.exitCode, 0);
    EXPECT_TRUE(unknown.Contains("NoSuchScene")) << unknown.output;

    RunResult level = RunBrakka({"--headless", "--level", "-4", "--data-dir", data.path()});
    EXPECT_NE(level.exitCode, 0);

    const std::string config = data / "broken.json";
    FILE* f = fopen(config.c_str(), "w");
    // The text stops after the colon, so parsing meets the end of the file where a value is due.
    fputs("{ \"AdIds\": ", f);
    fclose(f);
    RunResult broken =
        RunBrakka({"--headless", "--frames", "5", "--config", config, "--data-dir", data.path()});
    EXPECT_NE(broken.exitCode, 0);
    EXPECT_TRUE(broken.Contains(config)) << broken.output;
}

TEST(Validate, ShippedContentIsSound) {
    RunResult r = RunBrakka({"validate"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(Validate, ABrokenSceneFailsWithLocatedMessages) {
    TempDir content;
    auto write = [&](const std::string& name, const std::string& text) {
        content.Write(name, text);
    };
    write(
        "build.json",
        R"({"scenes": [{"name": "Gameplay", "path": "scenes/gameplay.json"}], "layers": ["Default"]})");
    // The target names an object and component that exist; only the operation lacks its last
    // letter. The zeros in the expected path count from the first object, component and call.
    write("scenes/gameplay.json", R"({"name": "Gameplay", "objects": [
        {"id": "Level0", "components": [{"type": "Activity",
            "OnComplete": [{"target": "#Level0:Activity", "call": "ActivityComplet"}]}]}]})");
    RunResult r = RunBrakka({"validate", content.path()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(
        r.Contains("scenes/gameplay.json: /objects/0/components/0/OnComplete/0/call: 'Activity' "
                   "has no operation 'ActivityComplet'"))
        << r.output;
}

}  // namespace
