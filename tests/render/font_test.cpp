// Text layout on the shipped UI font: where each alignment puts the block inside its rect,
// breaking at words and newlines, and text that is not valid UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/render/font.h"
#include "support/test_world.h"

namespace {

struct Box {
    vec2 min{1e9f}, max{-1e9f};
};

class FontTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string path = FindUiFont({});
        if (path.empty()) GTEST_SKIP() << "no DejaVu Sans on this system";
        std::string error;
        ASSERT_TRUE(font.Load(path, error)) << error;
    }

    Box Lay(const std::string& text, TextAnchor align, float pixels = 24) {
        quads.clear();
        font.Layout(text, pixels, rect, align, quads);
        Box b;
        for (const GlyphQuad& q : quads)
            b.min = glm::min(b.min, q.min), b.max = glm::max(b.max, q.max);
        return b;
    }

    // The number of baselines the quads sit on (glyph tops cluster by line).
    int Lines(float pixels = 24) {
        std::vector<float> tops;
        for (const GlyphQuad& q : quads) tops.push_back(q.max.y);
        std::sort(tops.begin(), tops.end());
        int lines = tops.empty() ? 0 : 1;
        for (size_t i = 1; i < tops.size(); ++i) lines += tops[i] - tops[i - 1] > pixels * 0.6f;
        return lines;
    }

    Font font;
    RectTransform::Rect rect{{100, 100}, {400, 300}};
    std::vector<GlyphQuad> quads;
};

TEST_F(FontTest, EachAlignmentPlacesTheBlockInItsCornerOrMiddle) {
    struct Case {
        TextAnchor align;
        int column, row;  // 0 start, 1 middle, 2 end
    };
    const Case cases[] = {{TextAnchor::UpperLeft, 0, 0},  {TextAnchor::MiddleCenter, 1, 1},
                          {TextAnchor::LowerRight, 2, 2}, {TextAnchor::UpperRight, 2, 0},
                          {TextAnchor::LowerLeft, 0, 2},  {TextAnchor::MiddleLeft, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        const Box b = Lay("Smash", c.align);
        ASSERT_FALSE(quads.empty());
        const float slack = 6;  // side bearings and the space above and below the letters
        // The block's left edge, middle or right edge against the rect's, and so on down.
        const float t[3] = {0, 0.5f, 1};
        const float x = b.min.x + (b.max.x - b.min.x) * t[c.column];
        const float y = b.min.y + (b.max.y - b.min.y) * t[c.row];
        EXPECT_NEAR(x, rect.min.x + rect.size().x * t[c.column], slack);
        EXPECT_NEAR(y, rect.min.y + rect.size().y * t[c.row], slack);
    }
}

TEST_F(FontTest, LinesBreakAtNewlinesAndBeforeWordsThatWouldLeaveTheRect) {
    Lay("Tap Play", TextAnchor::UpperLeft);
    EXPECT_EQ(Lines(), 1);
    Lay("Tap Play\npick a level", TextAnchor::UpperLeft);
    EXPECT_EQ(Lines(), 2);
    const Box b =
        Lay("Tap Play, pick a level, and let Brakka loose on the city", TextAnchor::UpperLeft);
    EXPECT_GE(Lines(), 2);
    EXPECT_LE(b.max.x, rect.max.x + 1) << "no line runs past the right edge";
    // One word wider than the rect stays whole on its line rather than being cut.
    Lay("Brakkaaaaaaaaaaaaaaaaaaaaaaaa", TextAnchor::UpperLeft);
    EXPECT_EQ(Lines(), 1);
}

TEST_F(FontTest, AccentsDrawAndBrokenUtf8DrawsPlaceholdersWithoutReadingPastTheEnd) {
    Lay("Café €5 — “ok”", TextAnchor::MiddleCenter);
    EXPECT_EQ(quads.size(), 11u) << "every letter but the spaces has a glyph";
    const std::string broken[] = {"ab\xC3", "\xE2\x82", "\xFF\xFEx", "\xF0\x9F\x98\x80"};
    for (const std::string& s : broken) {
        Lay(s, TextAnchor::MiddleCenter);
        EXPECT_FALSE(quads.empty()) << "placeholders for " << s.size() << " bytes";
    }
}

TEST(FontFile, WhatIsNotAFontIsRefusedWithItsPath) {
    TempDir dir;
    std::ofstream(dir / "notes.ttf") << "not a font";
    std::ofstream(dir / "empty.ttf");
    for (const std::string name : {"notes.ttf", "empty.ttf", "missing.ttf"}) {
        Font f;
        std::string error;
        EXPECT_FALSE(f.Load(dir / name, error)) << name;
        EXPECT_NE(error.find(dir / name), std::string::npos) << error;
        EXPECT_FALSE(f.loaded());
        std::vector<GlyphQuad> quads;
        f.Layout("text", 24, {{0, 0}, {100, 100}}, TextAnchor::MiddleCenter, quads);
        EXPECT_TRUE(quads.empty());
    }
    EXPECT_EQ(FindUiFont(dir / "missing.ttf"), "") << "a named font that is not there";
}

}  // namespace
