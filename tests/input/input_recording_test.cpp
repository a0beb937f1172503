// The recording file: what a run writes reads back the same (frame times at the run's own 0.1 s
// limit included), and each broken field is refused with its place.
#include <gtest/gtest.h>

#include <string>

#include "platform/input/input_recording.h"

namespace {
// The file test below edits the JSON this sample writes, so changing a value here can leave a case
// with nothing to replace. Input is keyed by frame, with frame 2 left out, so the gaps have to
// survive the round trip too.
InputRecording Sample() {
    InputRecording r;
    r.build = "0.1.0+hash2";
    r.files = {{"scenes/city.json", "0123456789abcdef"}};
    r.frameTimes = {1.0f / 60, 0.1f, 0.0f};  // a stalled window frame is clamped to 0.1 s
    r.input[1] = {{InputEvent::Kind::Resize, {}, 0, vec2(1280, 720)},
                  {InputEvent::Kind::Axis, "Vertical", 0.3f}};
    r.input[3] = {{InputEvent::Kind::PointerDown, {}, 0, vec2(10.5f, 20)}};
    // The hash uses the top bit of its 64, so passing it through a double or a signed number would
    // not bring it back intact.
    r.checks.push_back({2, 0xfb7b7e58c007180eull, {{12, 34}}});
    return r;
}

TEST(InputRecording, WhatARunWritesReadsBackTheSame) {
    const InputRecording r = Sample();
    std::string error;
    auto back = InputRecording::Parse(r.ToJson(), "x.replay", error);
    ASSERT_TRUE(back) << error;
    // Exact equality is meant: 1.0f / 60 has no short decimal form, so the text must carry enough
    // digits to give back the same float.
    EXPECT_EQ(back->frameTimes, r.frameTimes);
    EXPECT_EQ(back->input, r.input);
    EXPECT_EQ(back->files, r.files);
    ASSERT_EQ(back->checks.size(), 1u);
    EXPECT_EQ(back->checks[0].hash, r.checks[0].hash);
}

TEST(InputRecording, ABrokenFieldIsRefusedWithItsPlace) {
    const std::string good = Sample().ToJson();
    struct Case {
        std::string from, to, message;
    };
    // Places count list positions. "/input/0/1/1" is the first frame's entry, its item 1 (the "S"
    // event), then that event's item 1, the width. Frame times are stored as runs with a leading
    // count: raising the first from 1 to 2 makes 2 + 1 + 1 = 4 times against 3 frames, noticed at
    // the third run, "/dt/2".
    const Case cases[] = {
        {"\"S\",1280.0,720.0", "\"S\",0,720",
         "/input/0/1/1: expected a number from 1 to 16384, got 0"},
        {"\"dt\":[[1,", "\"dt\":[[2,", "/dt/2: more frame times than /frames says"},
        {"0123456789abcdef", "0123", "/files/scenes/city.json: expected 16 hex digits"},
        {"\"version\":2", "\"version\":1", "/version: version 1 (this build reads 2)"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        const size_t at = text.find(c.from);
        // Stops here when the writer's format has drifted from the table, since replace would
        // throw on npos.
        ASSERT_NE(at, std::string::npos) << c.from << " in " << good;
        text.replace(at, c.from.size(), c.to);
        std::string error;
        EXPECT_FALSE(InputRecording::Parse(text, "x.replay", error)) << c.to;
        EXPECT_EQ(error, "x.replay: " + c.message) << c.to;
    }
}
}  // namespace
