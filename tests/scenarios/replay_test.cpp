// Record and replay: the shipped recording of level 0 replays with every state hash equal, a
// changed input frame is caught with the frame and the objects that differ, and a recording of
// other content is refused unless forced.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "scenarios/run_binary.h"
#include "support/test_world.h"

namespace {
constexpr const char* kShipped = "tests/replays/level0.replay";
constexpr const char* kRerecord = "scripts/record-level0";

nlohmann::json ReadRecording() {
    std::ifstream in(kShipped);
    return nlohmann::json::parse(in);
}

void Write(const std::string& path, const nlohmann::json& j) {
    std::ofstream(path) << j.dump();
}

// Every content change invalidates the recording: say so plainly, and fail.
bool Stale(const RunResult& r) {
    return r.exitCode == 8 && r.Contains("the recording is stale");
}

TEST(Replay, TheShippedRecordingOfLevel0ReplaysWithEveryHashEqual) {
    RunResult r = RunBrakka({"--headless", "--replay", kShipped});
    if (Stale(r)) {
        // Content changed since it was recorded (other levels are built in the same scene): the
        // recording is refused as it should be, and, forced, must still play level 0 exactly.
        r = RunBrakka({"--headless", "--replay", kShipped, "--force"});
        if (!r.Contains("state check(s) equal"))
            FAIL() << "level 0 plays differently on today's content: if that is meant, re-record "
                      "with "
                   << kRerecord << "\n"
                   << r.output;
    }
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.Contains("state check(s) equal")) << r.output;
    EXPECT_FALSE(r.Contains("the state differs")) << r.output;
}

TEST(Replay, AChangedInputFrameIsReportedWithTheFrameAndTheObjects) {
    nlohmann::json rec = ReadRecording();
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
    TempDir dir;
    Write(dir / "changed.replay", rec);
    RunResult r = RunBrakka({"--headless", "--replay", dir / "changed.replay", "--force"});
    EXPECT_EQ(r.exitCode, 7) << r.output;
    EXPECT_TRUE(r.Contains("Replay: the state differs at frame")) << r.output;
    EXPECT_TRUE(r.Contains("'Brakka")) << r.output;  // the player moved elsewhere
}

TEST(Replay, ARecordingOfOtherContentIsRefusedUnlessForced) {
    nlohmann::json rec = ReadRecording();
    rec["content"] = "0123456789abcdef";
    TempDir dir;
    Write(dir / "other.replay", rec);
    RunResult refused = RunBrakka({"--headless", "--replay", dir / "other.replay"});
    EXPECT_EQ(refused.exitCode, 8) << refused.output;
    EXPECT_TRUE(refused.Contains("the recording is stale")) << refused.output;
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
    std::ofstream(dir / "broken.replay") << R"({ "format": "brakka-replay", "version": 1,
        "build": "0.1.0", "content": "x", "seed": 1, "frames": 2, "dt": [[2, 0.5]] })";
    RunResult r = RunBrakka({"--headless", "--replay", dir / "broken.replay"});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_TRUE(r.Contains("broken.replay: /dt/0/1: expected a number from 0 to 0.1")) << r.output;
}
}  // namespace
