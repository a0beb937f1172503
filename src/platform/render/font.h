// TrueType text for the UI: glyph atlases baked with stb_truetype, one per size band the first
// time a size in it is drawn, and UTF-8 text laid out into glyph quads inside a rect. GL-free:
// an atlas is plain coverage pixels that the UI drawer uploads once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

// The coverage pixels and glyph boxes of one size band.
struct FontAtlas {
    float pixelHeight = 0;  // the size the glyphs were rasterised at
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;               // one byte a pixel, top row first
    float ascent = 0, descent = 0, lineGap = 0;  // pixels at pixelHeight (descent negative)
    struct Glyph {
        vec2 offsetMin{0}, offsetMax{0};  // the box around the pen, y down, at pixelHeight
        vec2 uvMin{0}, uvMax{0};
        float advance = 0;
    };
    std::vector<Glyph> glyphs;  // in the order of Font's baked codepoint ranges
};

// One glyph to draw: its rect on screen and in the atlas of band `band`.
struct GlyphQuad {
    vec2 min, max;
    vec2 uvMin, uvMax;
};

class Font {
  public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Reads a TrueType file; false with a message naming the file.
    bool Load(const std::string& path, std::string& error);
    bool loaded() const { return !data_.empty(); }
    const std::string& path() const { return path_; }

    // The band text `pixels` high is drawn from: the smallest band at least that high (the
    // largest for anything bigger), baked on first use.
    int BandFor(float pixels) const;
    const FontAtlas& Atlas(int band);
    static constexpr int kBandCount = 8;
    // Whether the band's pixels exist yet (the drawer uploads each one once).
    bool Baked(int band) const { return band >= 0 && band < kBandCount && bands_[band] != nullptr; }

    // Appends the quads of `utf8` drawn `pixels` high inside `rect`, placed by `align`; lines
    // break at "\n" and before a word that would cross the rect's right edge. Returns the band
    // the quads sample. Allocation-free once its scratch has grown.
    int Layout(std::string_view utf8, float pixels, const RectTransform::Rect& rect,
               TextAnchor align, std::vector<GlyphQuad>& out);

  private:
    struct Line {
        size_t begin, end;  // byte range
        float width;        // pixels at the drawn size
    };
    int GlyphIndex(uint32_t codepoint) const;
    void BreakLines(std::string_view utf8, const FontAtlas& a, float scale, float maxWidth);

    std::string path_;
    std::vector<uint8_t> data_;
    struct Info;
    std::unique_ptr<Info> info_;  // stb's font record, kept out of the header
    std::unique_ptr<FontAtlas> bands_[kBandCount];
    std::vector<Line> lines_;  // scratch of Layout
};

// The UI font file: `configured` when it names one, else DejaVu Sans on the system's font path.
// Empty when none is found.
std::string FindUiFont(const std::string& configured);
