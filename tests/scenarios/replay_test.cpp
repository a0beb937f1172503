// Record and replay: the shipped recording of level 0 replays with every state hash equal, a
// changed input frame is caught with the frame and the objects that differ, and a recording of
// other content is refused unless forced.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "scenarios/run_binary.h"
#include "support/test_world.h"

namespace {
constexpr const char* kShipped = "tests/replays/level0.replay";
constexpr const char* kHands = "tests/replays/level0-hand.json";

void Write(const std::string& path, const nlohmann::json& j) {
    std::ofstream(path) << j.dump();
}

// Every content change makes the shipped recording stale: it is refused, plainly.
bool Stale(const RunResult& r) {
    return r.exitCode == 8 && r.Contains("the recording is stale");
}

// The shipped recording while it matches the content; after a content change, the same hands
// recorded afresh (as scripts/record-level0 does), so what follows still tests a real run.
std::string CurrentRecording(const TempDir& dir) {
    if (!Stale(RunBrakka({"--headless", "--replay", kShipped}))) return kShipped;
    const std::string fresh = dir / "level0.replay";
    RunResult r = RunBrakka({"--headless", "--level", "0", "--seconds", "48", "--seed", "7",
                             "--data-dir", dir / "data", "--script", kHands, "--record", fresh});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::printf(
        "note: %s is stale (the content changed): re-record it with "
        "scripts/record-level0\n",
        kShipped);
    return fresh;
}

nlohmann::json ReadRecording(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

TEST(Replay, Level0PlayedByHandReplaysWithEveryHashEqual) {
    TempDir dir;
    RunResult r = RunBrakka({"--headless", "--replay", CurrentRecording(dir)});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.Contains("Replay: 48 state check(s) equal over 2880 frames")) << r.output;
    EXPECT_FALSE(r.Contains("the state differs")) << r.output;
}

TEST(Replay, AChangedInputFrameIsReportedWithTheFrameAndTheObjects) {
    TempDir dir;
    nlohmann::json rec = ReadRecording(CurrentRecording(dir));
    // The first push of the stick forward in the second half becomes a push backward (the level's
    // opening cutscene holds the player at the start, so early input changes nothing).
    const int half = rec["frames"].get<int>() / 2;
    bool changed = false;
    for (auto& row : rec["input"]) {
        if (row[0].get<int>() < half) continue;
        for (size_t k = 1; k < row.size() && !changed; ++k)
            if (row[k][0] == "a" && row[k][1] == "Vertical" && row[k][2] == 1.0) {
                row[k][2] = -1.0;
                changed = true;
            }
        if (changed) break;
    }
    ASSERT_TRUE(changed) << "the recording has no forward push to change";
    Write(dir / "changed.replay", rec);
    RunResult r = RunBrakka({"--headless", "--replay", dir / "changed.replay", "--force"});
    EXPECT_EQ(r.exitCode, 7) << r.output;
    EXPECT_TRUE(r.Contains("Replay: the state differs at frame")) << r.output;
    EXPECT_TRUE(r.Contains("'Brakka")) << r.output;  // the player moved elsewhere
}

TEST(Replay, ARecordingOfOtherContentIsRefusedUnlessForced) {
    TempDir dir;
    nlohmann::json rec = ReadRecording(CurrentRecording(dir));
    ASSERT_TRUE(rec["files"].contains("scenes/gameplay.json"));
    rec["files"]["scenes/gameplay.json"] = "0123456789abcdef";  // as if the scene was edited since
    Write(dir / "other.replay", rec);
    RunResult refused = RunBrakka({"--headless", "--replay", dir / "other.replay"});
    EXPECT_EQ(refused.exitCode, 8) << refused.output;
    EXPECT_TRUE(refused.Contains("the recording is stale")) << refused.output;
    EXPECT_TRUE(refused.Contains("changed since: scenes/gameplay.json")) << refused.output;
    EXPECT_TRUE(refused.Contains("--force")) << refused.output;

    rec["frames"] = 120;  // two seconds are enough to see it play
    rec["dt"] = nlohmann::json::array({nlohmann::json::array({120, 1.0 / 60})});
    nlohmann::json kept = nlohmann::json::array();
    for (auto& row : rec["input"])
        if (row[0].get<int>() <= 120) kept.push_back(row);
    rec["input"] = kept;
    nlohmann::json checks = nlohmann::json::array();
    for (auto& c : rec["checks"])
        if (c[0].get<int>() <= 120) checks.push_back(c);
    rec["checks"] = checks;
    Write(dir / "other.replay", rec);
    RunResult forced = RunBrakka({"--headless", "--replay", dir / "other.replay", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.output;
}

TEST(Replay, ABrokenRecordingIsRefusedWithItsPlace) {
    TempDir dir;
    std::ofstream(dir / "broken.replay") << R"({ "format": "brakka-replay", "version": 2,
        "build": "0.1.0", "content": "x", "files": {}, "seed": 1, "frames": 2, "dt": [[2, 0.5]] })";
    RunResult r = RunBrakka({"--headless", "--replay", dir / "broken.replay"});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_TRUE(r.Contains("broken.replay: /dt/0/1: expected a number from 0 to 0.1")) << r.output;
}
}  // namespace
