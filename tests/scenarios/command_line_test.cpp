// The executable's command line and start-up refusals: values out of range, the data folder in
// use by another run, the build configuration given with --config, a screenshot that cannot be
// written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/storage/folder_lock.h"
#include "platform/storage/preference_store.h"
#include "scenarios/run_binary.h"
#include "support/test_world.h"

namespace {

// Each case starts the real program as a child run, so both the exit code and the printed message
// are checked from outside.
TEST(CommandLine, OutOfRangeValuesAreRefusedWithReadableBounds) {
    TempDir data;
    struct Case {
        std::vector<std::string> args;
        // A piece of text the output must contain; some cases give the start of the message,
        // others just the option's name.
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--seconds", "nan"}, "--seconds: expected a number above 0 up to"},
        {{"--seconds", "inf"}, "--seconds: expected a number above 0 up to"},
        {{"--seconds", "-1"}, "--seconds"},
        {{"--frames", "0"}, "--frames"},
        {{"--at", "-1"}, "--at"},
        {{"--screenshot-every", "1e400"}, "--screenshot-every"},
        {{"--data-dir", ""}, "--data-dir: expected a folder"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--frames", "2"};
        // The case that tests the data folder option brings its own empty value; the others get
        // the temporary folder.
        if (c.args[0] != "--data-dir") args.insert(args.end(), {"--data-dir", data.path()});
        // The case's arguments go last, so the zero frames case passes "--frames 2" and then
        // "--frames 0", and the later value must still be refused.
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = RunBrakka(args);
        EXPECT_NE(r.exitCode, 0) << c.args[0] << " " << c.args[1];
        EXPECT_TRUE(r.Contains(c.says)) << r.output;
        // Twenty digits in a row would mean a huge bound written out in full: the largest float
        // takes 39 digits in fixed notation.
        EXPECT_FALSE(std::regex_search(r.output, std::regex("[0-9]{20}"))) << r.output;
    }
}

TEST(CommandLine, ALevelTheGameDoesNotHaveIsRefusedAndNotStored) {
    TempDir data;
    RunResult r =
        RunBrakka({"--headless", "--frames", "2", "--level", "9999", "--data-dir", data.path()});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_TRUE(r.Contains("--level 9999: the scene 'Gameplay' has no such level")) << r.output;
    // Opened once the run has ended, on the same folder, so it shows what that run left on disk.
    PreferenceStore prefs(data / PreferenceStore::kFileName);
    EXPECT_FALSE(prefs.HasKey("Activity"));
}

TEST(CommandLine, ASecondRunOnTheSameDataFolderIsRefused) {
    TempDir data;
    std::string error;
    // The test's own process takes the lock, and `held` stays in scope while the child run tries
    // the same folder.
    auto held = FolderLock::Acquire(data.path(), error);  // the first run, as far as it can tell
    ASSERT_TRUE(held) << error;
    RunResult r = RunBrakka({"--headless", "--frames", "2", "--data-dir", data.path()});
    EXPECT_EQ(r.exitCode, 6) << r.output;
    EXPECT_TRUE(r.Contains("another Brakka is already running on the data folder")) << r.output;
    // No preference file may appear, so the refused run must leave the store unwritten.
    EXPECT_FALSE(std::filesystem::exists(data / PreferenceStore::kFileName));
}

TEST(CommandLine, TheGivenBuildConfigurationIsTheOneTheGameUses) {
    TempDir data;
    // The path is relative, so the test needs a working directory that holds the content folder.
    std::ifstream in("content/config/build.json");
    std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::regex address("\"PrivacyURL\"\\s*:\\s*\"[^\"]*\"");
    // Without a match the replacement below would return the text unchanged, and the test would
    // fail later for a less obvious reason.
    ASSERT_TRUE(std::regex_search(config, address));
    config = std::regex_replace(config, address,
                                "\"PrivacyURL\": \"https://example.org/own-privacy\"");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program reads it.
    std::ofstream(data / "build.json") << config;
    std::ofstream(data / "privacy.json")
        << R"({ "actions": [ { "at": 9.0, "click": "MenuCanvas/Tutorial/CloseButton" },
                             { "at": 9.5, "click": "MenuCanvas/PrivacyButton" } ] })";
    // Ten seconds leave room for both scripted clicks, at 9.0 and 9.5.
    RunResult r = RunBrakka({"--headless", "--seconds", "10", "--data-dir", data / "store",
                             "--config", data / "build.json", "--script", data / "privacy.json"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.Contains("Opening https://example.org/own-privacy")) << r.output;
}

TEST(CommandLine, AScreenshotThatCannotBeWrittenFailsTheRun) {
    TempDir data;
    // A regular file cannot hold "shot.png", so the write fails whatever the user's permissions.
    std::ofstream(data / "file") << "a file where the folder should be";
    RunResult r = RunBrakka({"--headless", "--frames", "3", "--data-dir", data.path(),
                             "--screenshot", data / "file/shot.png", "--at", "0"});
    EXPECT_EQ(r.exitCode, 5) << r.output;
    EXPECT_TRUE(r.Contains("could not be written")) << r.output;
}

TEST(CommandLine, InputScriptsAreRegularFilesOfBoundedSize) {
    TempDir data;
    // This device never reaches an end, so reading it whole would not finish; the refusal expected
    // here names the file's type.
    RunResult r = RunBrakka(
        {"--headless", "--frames", "2", "--data-dir", data.path(), "--script", "/dev/zero"});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_TRUE(r.Contains("is not a regular file")) << r.output;
}
}  // namespace
