// Glyph atlases and text layout over stb_truetype.
#include "platform/render/font.h"

#include "platform/core/files.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"

namespace {

// What the atlases hold: Latin with its accents, typographic punctuation (dashes, quotes, the
// ellipsis) and the euro sign. Anything else draws as '?'.
struct CodeRange {
    uint32_t first, count;
};
// The order fixes the glyph indices: Atlas and GlyphIndex both walk this table. The first range
// must start at the space and hold '?', the fallback glyph. The ranges end at 126, 0x17F, 0x2027
// and 0x20AC.
constexpr CodeRange kRanges[] = {{32, 95}, {160, 224}, {0x2010, 24}, {0x20AC, 1}};
// Must stay ascending, because BandFor takes the first entry that is high enough.
constexpr float kBands[Font::kBandCount] = {12, 18, 24, 32, 48, 64, 96, 128};

// The next codepoint of `s` from `i` (advanced); malformed bytes read as U+FFFD one at a time.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    // Read without a bounds check, so callers must ensure i < s.size().
    const unsigned char c = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // i + extra is the last byte the sequence needs. A sequence cut short by the end of the text
    // costs only its lead byte.
    if (i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Skips the lead byte alone, so a plain letter after a broken sequence is still read.
            ++i;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 2, then 130, then 8364, which is
        // 0x20AC, the euro sign.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

}  // namespace

struct Font::Info {
    stbtt_fontinfo font;
};

Font::Font() = default;
Font::~Font() = default;

bool Font::Load(const std::string& path, std::string& error) {
    std::string why;
    // Files are limited to 64 MiB.
    auto bytes = ReadFileLimited(path, 64u << 20, &why);
    if (!bytes) {
        error = path + ": cannot read the font file: " + why;
        return false;
    }
    std::vector<uint8_t> data(bytes->begin(), bytes->end());
    auto info = std::make_unique<Info>();
    // stb reads the table directory without bounds checks: anything shorter is not a font.
    const int offset = data.size() < 64 ? -1 : stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info->font, data.data(), offset)) {
        error = path + ": not a TrueType font";
        return false;
    }
    // The members change only from here on, so a failed Load leaves a font loaded earlier usable.
    data_ = std::move(data);
    info_ = std::move(info);
    // stb keeps a pointer into the bytes; they stay put from here on (the vector is never touched).
    info_->font.data = data_.data();
    path_ = path;
    // Atlases baked from an earlier file go, and references that Atlas returned for them become
    // invalid.
    for (auto& b : bands_) b.reset();
    return true;
}

int Font::BandFor(float pixels) const {
    // 17 pixels take the 18 band and are scaled down slightly; 200 pixels exceed the table and
    // enlarge the 128 band.
    for (int i = 0; i < kBandCount; ++i)
        if (pixels <= kBands[i]) return i;
    return kBandCount - 1;
}

const FontAtlas& Font::Atlas(int band) {
    band = std::clamp(band, 0, kBandCount - 1);
    if (bands_[band]) return *bands_[band];
    auto a = std::make_unique<FontAtlas>();
    a->pixelHeight = kBands[band];
    size_t glyphCount = 0;
    for (const CodeRange& r : kRanges) glyphCount += r.count;
    // A first guess from the glyph count; doubled until everything fits.
    const float cell = (a->pixelHeight * 0.8f + 2) * (a->pixelHeight * 1.2f + 2);
    // For the 12 pixel band, 344 glyphs of 11.6 by 16.4 need about 65443 pixels, so the side stops
    // at 256, whose square is 65536.
    int side = 64;
    while (static_cast<float>(side) * static_cast<float>(side) <
           cell * static_cast<float>(glyphCount))
        side *= 2;
    std::vector<stbtt_packedchar> packed(glyphCount);
    a->width = side;
    a->height = side;
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Sized to the current height and zeroed on each attempt, so glyphs placed by a failed one
        // leave no trace.
        a->coverage.assign(static_cast<size_t>(a->width) * static_cast<size_t>(a->height), 0);
        stbtt_pack_context pc;
        // A stride of 0 means tightly packed rows; the 1 is a pixel of padding between glyphs.
        if (!stbtt_PackBegin(&pc, a->coverage.data(), a->width, a->height, 0, 1, nullptr)) break;
        stbtt_pack_range ranges[std::size(kRanges)];
        size_t at = 0;
        for (size_t i = 0; i < std::size(kRanges); ++i) {
            ranges[i] = {};
            ranges[i].font_size = a->pixelHeight;
            ranges[i].first_unicode_codepoint_in_range = static_cast<int>(kRanges[i].first);
            ranges[i].num_chars = static_cast<int>(kRanges[i].count);
            // Each range fills its own stretch of `packed`, which therefore ends up in the order
            // GlyphIndex counts in.
            ranges[i].chardata_for_range = packed.data() + at;
            at += kRanges[i].count;
        }
        const int ok = stbtt_PackFontRanges(&pc, data_.data(), 0, ranges,
                                            static_cast<int>(std::size(kRanges)));
        stbtt_PackEnd(&pc);
        if (ok) break;
        a->height *= 2;  // did not fit: the next attempt has twice the rows
    }
    // The vertical metrics come in font units; this factor turns them into pixels at the band's
    // height.
    const float scale = stbtt_ScaleForPixelHeight(&info_->font, a->pixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &gap);
    a->ascent = static_cast<float>(ascent) * scale;
    a->descent = static_cast<float>(descent) * scale;
    a->lineGap = static_cast<float>(gap) * scale;
    // Taken after packing, because the height may have grown and the texture coordinates must
    // divide by the final size.
    const vec2 texel(1.0f / static_cast<float>(a->width), 1.0f / static_cast<float>(a->height));
    a->glyphs.resize(glyphCount);
    for (size_t i = 0; i < glyphCount; ++i) {
        const stbtt_packedchar& p = packed[i];
        FontAtlas::Glyph& g = a->glyphs[i];
        g.offsetMin = {p.xoff, p.yoff};
        g.offsetMax = {p.xoff2, p.yoff2};
        g.uvMin = vec2(p.x0, p.y0) * texel;
        g.uvMax = vec2(p.x1, p.y1) * texel;
        g.advance = p.xadvance;
    }
    bands_[band] = std::move(a);
    return *bands_[band];
}

int Font::GlyphIndex(uint32_t codepoint) const {
    int base = 0;
    for (const CodeRange& r : kRanges) {
        // U+00E9 (233) falls in the second range: 95 + (233 - 160) = 168. The euro sign gets 95 +
        // 224 + 24 = 343, the last glyph.
        if (codepoint >= r.first && codepoint < r.first + r.count)
            return base + static_cast<int>(codepoint - r.first);
        base += static_cast<int>(r.count);
    }
    // U+FFFD from malformed bytes and control characters such as a tab end here too: 63 - 32 = 31.
    return '?' - 32;  // the first range starts at the space
}

// Breaks greedily in one pass, storing byte ranges and drawn widths in lines_. At least one line
// comes out, which Layout's `lines_.size() - 1` relies on. A word wider than maxWidth with no
// space before it on its line is not split and runs past the edge.
void Font::BreakLines(std::string_view s, const FontAtlas& a, float scale, float maxWidth) {
    lines_.clear();
    size_t begin = 0, i = 0;
    float width = 0;
    size_t breakAt = std::string_view::npos;  // the last space of the line
    float widthAtBreak = 0;
    while (i < s.size()) {
        const size_t at = i;
        const uint32_t cp = NextCodepoint(s, i);
        if (cp == '\n') {
            lines_.push_back({begin, at, width});
            begin = i, width = 0, breakAt = std::string_view::npos;
            continue;
        }
        if (cp == '\r') continue;
        const float advance = a.glyphs[static_cast<size_t>(GlyphIndex(cp))].advance * scale;
        if (cp == ' ') {
            breakAt = at;
            // Saved before the space's own advance is added, so a line broken here is centred or
            // right-aligned without its trailing space.
            widthAtBreak = width;
        } else if (width + advance > maxWidth && breakAt != std::string_view::npos) {
            // The word that crosses the edge moves down whole.
            lines_.push_back({begin, breakAt, widthAtBreak});
            begin = breakAt + 1;
            width = 0;
            // Measures again what has moved to the new line, from after the space up to the
            // current character, whose own advance is added below.
            for (size_t k = begin; k < at;)
                width +=
                    a.glyphs[static_cast<size_t>(GlyphIndex(NextCodepoint(s, k)))].advance * scale;
            breakAt = std::string_view::npos;
        }
        width += advance;
    }
    // Text that ends in a newline gets an empty last line here, which still counts towards the
    // block's height.
    lines_.push_back({begin, s.size(), width});
}

int Font::Layout(std::string_view s, float pixels, const RectTransform::Rect& rect,
                 TextAnchor align, std::vector<GlyphQuad>& out) {
    const int band = BandFor(pixels);
    // The band is returned even when nothing is laid out, and no atlas is baked in that case.
    if (!loaded() || s.empty() || !(pixels > 0)) return band;
    const FontAtlas& a = Atlas(band);
    const float scale = pixels / a.pixelHeight;
    // A sliver of slack, so a label sized to its text does not wrap from rounding.
    BreakLines(s, a, scale, rect.size().x + 0.5f);
    const float lineHeight = (a.ascent - a.descent) * scale;
    const float lineAdvance = lineHeight + a.lineGap * scale;
    // The gap counts only between lines: three lines take lineHeight plus two advances.
    const float blockHeight = lineHeight + lineAdvance * static_cast<float>(lines_.size() - 1);
    // Relies on TextAnchor running row by row, left to right: value 5 gives column 2 and row 1,
    // the right edge at middle height.
    const int column = static_cast<int>(align) % 3, row = static_cast<int>(align) / 3;
    float top = rect.min.y;
    if (row == 1) top = rect.center().y - blockHeight * 0.5f;
    if (row == 2) top = rect.max.y - blockHeight;
    for (size_t li = 0; li < lines_.size(); ++li) {
        const Line& line = lines_[li];
        float x = rect.min.x;
        if (column == 1) x = rect.center().x - line.width * 0.5f;
        if (column == 2) x = rect.max.x - line.width;
        // The pen sits on the baseline, one ascent below the line's top, and each line starts on a
        // whole pixel.
        vec2 pen(std::round(x),
                 std::round(top + a.ascent * scale + lineAdvance * static_cast<float>(li)));
        for (size_t i = line.begin; i < line.end;) {
            const uint32_t cp = NextCodepoint(s, i);
            if (cp == '\r') continue;
            const FontAtlas::Glyph& g = a.glyphs[static_cast<size_t>(GlyphIndex(cp))];
            // A glyph without area, such as the space, only moves the pen.
            if (g.offsetMax.x > g.offsetMin.x)
                out.push_back(
                    {pen + g.offsetMin * scale, pen + g.offsetMax * scale, g.uvMin, g.uvMax});
            pen.x += g.advance * scale;
        }
    }
    return band;
}

std::string FindUiFont(const std::string& configured) {
    auto readable = [](const std::string& p) { return !p.empty() && std::ifstream(p).good(); };
    // A configured font that cannot be opened gives an empty result; the system fonts are not
    // tried in its place.
    if (!configured.empty()) return readable(configured) ? configured : std::string();
    std::vector<std::string> candidates;
    if (const char* home = std::getenv("XDG_DATA_HOME"))
        candidates.push_back(std::string(home) + "/fonts/DejaVuSans.ttf");
    candidates.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    candidates.push_back("/usr/share/fonts/TTF/DejaVuSans.ttf");
    candidates.push_back("/usr/share/fonts/dejavu/DejaVuSans.ttf");
    candidates.push_back("/usr/local/share/fonts/DejaVuSans.ttf");
    // The first readable candidate wins, so a font in the user's data folder goes before the
    // system's.
    for (const std::string& c : candidates)
        if (readable(c)) return c;
    return {};
}
