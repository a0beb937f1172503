// Draws a UiBatch with GL: one tinting program, one streamed vertex buffer that only grows, a
// white texel for rectangles, one texture per baked font band and per sprite.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/font.h"
#include "platform/render/gl/gl_resources.h"

class UiBatch;

class GlCanvas {
  public:
    // False with `error` set when the program does not build.
    bool Init(std::string& error);
    // `toClip` maps the batch's pixels to clip space. Sprites load (once) from `contentRoot`.
    void Draw(const UiBatch& batch, Font* font, const mat4& toClip, const std::string& contentRoot);

    // Untextured triangles in the batch's vertex layout (the debug overlay's lines).
    void DrawPlain(const std::vector<float>& vertices, const mat4& toClip);

  private:
    void Begin(const mat4& toClip);

    GlProgram program_;
    GlVertexStream stream_;
    GlTexture white_;
    std::unique_ptr<GlTexture> fontBands_[Font::kBandCount];
    // By the batch's sprite index; a sprite that did not load draws as a plain rectangle.
    std::vector<std::unique_ptr<GlTexture>> sprites_;
    std::vector<bool> spriteTried_;
};
