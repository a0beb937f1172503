// The UI of one frame as quads in draw order: images (their fill and colour), slider fills,
// scroll bar handles and text glyphs, clipped by scroll views and faded by canvas groups, gathered
// into one vertex array and a short list of draws that each sample one texture. GL-free; the
// vertex and draw arrays are kept between frames, so a steady frame allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/render/font.h"
#include "platform/ui/canvas_walk.h"

class World;

// What a draw samples: plain white (rectangles), a font band's atlas or a sprite picture.
struct UiTexture {
    enum class Kind : uint8_t { White, Font, Sprite };
    Kind kind = Kind::White;
    int index = 0;  // the font band, or the sprite's number in UiBatch::sprites()
    bool operator==(const UiTexture&) const = default;
};

struct UiDraw {
    UiTexture texture;
    uint32_t first = 0, count = 0;  // vertices
};

class UiBatch : private CanvasVisitor {
  public:
    // Floats a vertex: position (pixels), texture coordinate, colour.
    static constexpr size_t kVertexFloats = 8;

    // Rebuilds the frame's quads from every canvas of `world`. `font` may be null or not loaded:
    // texts are then left out.
    void Build(World& world, Font* font);

    const std::vector<float>& vertices() const { return vertices_; }
    const std::vector<UiDraw>& draws() const { return draws_; }
    // Sprite names met so far; UiTexture::index of a sprite draw points in here.
    const std::vector<std::string>& sprites() const { return sprites_; }
    size_t quadCount() const { return vertices_.size() / (kVertexFloats * 6); }

  private:
    void Visit(const SceneObject& object, const RectTransform::Rect& rect,
               const RectTransform::Rect& clip, float alpha, float pixelsPerUnit) override;
    void Quad(RectTransform::Rect r, vec2 uvMin, vec2 uvMax, Color c,
              const RectTransform::Rect& clip, UiTexture texture);
    int SpriteIndex(const std::string& name);

    CanvasWalk walk_;
    Font* font_ = nullptr;
    const SceneObject* pressed_ = nullptr;  // the button under a held press, drawn darker
    std::vector<float> vertices_;
    std::vector<UiDraw> draws_;
    std::vector<std::string> sprites_;
    std::vector<GlyphQuad> glyphs_;  // scratch of one text
};
