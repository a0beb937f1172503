// The log prints a line written again and again once, then how often it repeated.
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {
// Checks that a run of identical lines reaches stdout as the line and a repeat count, while a
// LogCapture still receives each one.
TEST(Log, IdenticalConsecutiveLinesArePrintedOnceWithTheirCount) {
    // Ends any run left by an earlier test, whose count would otherwise land in the captured text.
    Log::FlushRepeats();
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    // The first of the 3600 is printed, leaving 3599 repeats.
    for (int i = 0; i < 3600; ++i) Log::Warn("No level buttons under the content");
    Log::Info("next");
    Log::Info("next");
    Log::Info("other");
    Log::Info("single");
    Log::FlushRepeats();
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "[warning] No level buttons under the content\n"
              "[warning] (the line above repeated 3599 more times)\n"
              "next\n"
              "(the line above repeated 1 more time)\n"
              "other\n"
              "single\n");
}

TEST(Log, CapturesStillSeeEveryLine) {
    LogCapture log;
    for (int i = 0; i < 5; ++i) Log::Info("again");
    EXPECT_EQ(log.Count("again"), 5u);
}
}  // namespace
