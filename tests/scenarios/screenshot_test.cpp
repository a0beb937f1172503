// Headless screenshots through the executable: one picture at a time of the run, a series, and a
// request the run never reaches, which fails the run instead of passing quietly.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/bitmap.h"
#include "run_binary.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;

// Skips when this machine cannot make a GL context at all (the game says so and stops).
#define SKIP_WITHOUT_GL(run)                         \
    if ((run).Contains("Cannot render screenshots")) \
    GTEST_SKIP() << "no EGL/GL context could be made:\n" << (run).output

TEST(Screenshot, AtATimeOfTheCityLevelWritesTheFrameAsAPng) {
    TempDir data;
    const std::string shot = data / "shots/city.png";
    const RunResult r = RunBrakka({"--headless", "--level", "0", "--seconds", "2", "--screenshot",
                                   shot, "--at", "1.5", "--data-dir", data.path()});
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.Contains("Screenshot written to " + shot)) << r.output;
    Bitmap img;
    std::string error;
    ASSERT_TRUE(ReadImage(shot, img, error)) << error;
    EXPECT_EQ(img.width, 1280);
    EXPECT_EQ(img.height, 720);

    // With no length given the run ends with its picture instead of playing on for ever.
    const RunResult alone = RunBrakka({"--headless", "--level", "0", "--screenshot",
                                       data / "alone.png", "--at", "1", "--data-dir", data.path()});
    ASSERT_EQ(alone.exitCode, 0) << alone.output;
    EXPECT_TRUE(fs::exists(data / "alone.png"));
    EXPECT_TRUE(alone.Contains("Run ended after 60 frames")) << alone.output;
}

TEST(Screenshot, SeriesAndLateRequests) {
    TempDir data;
    RunResult r =
        RunBrakka({"--headless", "--scene", "MainMenu", "--seconds", "1.6", "--screenshot-every",
                   "0.5", "--screenshot-dir", data / "series", "--data-dir", data.path()});
    SKIP_WITHOUT_GL(r);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* name : {"shot-0000.png", "shot-0001.png", "shot-0002.png"})
        EXPECT_TRUE(fs::exists(data / ("series/" + std::string(name)))) << name << "\n" << r.output;
    EXPECT_FALSE(fs::exists(data / "series/shot-0003.png"));

    r = RunBrakka({"--headless", "--scene", "MainMenu", "--seconds", "0.5", "--screenshot",
                   data / "late.png", "--at", "3", "--data-dir", data.path()});
    EXPECT_EQ(r.exitCode, 5) << r.output;
    EXPECT_TRUE(r.Contains("no screenshot was taken")) << r.output;
    EXPECT_FALSE(fs::exists(data / "late.png"));
}

}  // namespace
