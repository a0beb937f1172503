// The gameplay scene played headless with an input script: its lines land in the log in time
// order, a pause and resume go through, and a broken script stops the run before it starts.
#include <gtest/gtest.h>


#include "run_binary.h"
#include "support/test_world.h"

namespace {

TEST(InputScriptRun, PlaysItsActionsInTimeOrderWithinTheRun) {
    TempDir data;
    // The 1.5 s entry is listed before the 0.5 s one, so a player that followed file order would
    // fail the check below. The 5.0 s entry lies beyond the two seconds played and must stay
    // silent.
    const std::string script = data.Write("run.json", R"({"actions": [
        {"at": 1.5, "log": "script: after the pause"},
        {"at": 0.5, "log": "script: before the pause"},
        {"at": 1.0, "pause": true},
        {"at": 1.0, "tap": "Jump"},
        {"at": 1.2, "resume": true},
        {"at": 1.2, "axis": "Vertical", "value": 1},
        {"at": 1.3, "pointerDown": [640, 360]},
        {"at": 1.4, "pointerUp": [900, 360]},
        {"at": 5.0, "log": "script: never reached"}]})");
    RunResult r = RunBrakka({"--headless", "--scene", "Gameplay", "--seconds", "2", "--script",
                             script, "--data-dir", data.path()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    size_t last = 0;
    for (const char* line : {"script: before the pause\n", "Input script: application paused\n",
                             "Input script: application resumed\n", "script: after the pause\n"}) {
        // This is the offset of the first match, and no offset may be below the one before it, so
        // the four lines must appear in the order listed.
        const size_t at = r.output.find(line);
        ASSERT_NE(at, std::string::npos) << line << r.output;
        EXPECT_GE(at, last) << line << r.output;
        last = at;
    }
    EXPECT_FALSE(r.Contains("never reached")) << r.output;
    EXPECT_FALSE(r.Contains(script + ":")) << r.output;  // no action reported a problem
    // Two seconds at 60 frames each make 120; the pause from 1.0 to 1.2 s takes no frames off the
    // count.
    EXPECT_TRUE(r.Contains("Run ended after 120 frames")) << r.output;
}

TEST(InputScriptRun, ABrokenScriptIsRefusedWithItsPlaceAndNothingRuns) {
    TempDir data;
    // The bad time sits at zero-based index 2, behind two well-formed actions, so the refusal has
    // to cover the whole script and not just skip one entry.
    const std::string script = data.Write("run.json", R"({"actions": [
        {"at": 0.5, "log": "fine"},
        {"at": 1, "tap": "Jump"},
        {"at": "later", "tap": "Jump"}]})");
    RunResult r = RunBrakka({"--headless", "--scene", "Gameplay", "--seconds", "1", "--script",
                             script, "--data-dir", data.path()});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_TRUE(r.Contains(script + ": /actions/2/at: must be a number of seconds")) << r.output;
    EXPECT_FALSE(r.Contains("Run ended")) << r.output;

    RunResult missing = RunBrakka({"--headless", "--frames", "5", "--script", data / "nothing.json",
                                   "--data-dir", data.path()});
    EXPECT_EQ(missing.exitCode, 2) << missing.output;
    // The slash binds tighter than the plus, so the path is joined first and the message is
    // appended to it.
    EXPECT_TRUE(missing.Contains(data / "nothing.json" + ": cannot open the input script"))
        << missing.output;
}

}  // namespace
