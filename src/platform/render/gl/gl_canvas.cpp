// The UI's GL drawing.
#include "platform/render/gl/gl_canvas.h"

#include <GL/glew.h>

#include "platform/core/log.h"
#include "platform/render/bitmap.h"
#include "platform/render/ui_batch.h"

namespace {

constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uToClip;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uToClip * vec4(aPosition, 0.0, 1.0);
}
)";

// Tint times texel: with the white texel bound, the product is the vertex colour itself, so
// rectangles need no shader of their own.
constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

}  // namespace

// Must succeed before any drawing: the program, stream and white texel made here serve both Draw
// and DrawPlain.
bool GlCanvas::Init(std::string& error) {
    if (!program_.Build("UI", kUiVertex, kUiFragment, error)) return false;
    // Position, uv and colour take 2 + 2 + 4 = 8 floats a vertex; this must agree with
    // UiBatch::kVertexFloats and the shader's locations.
    stream_.Create({{0, 2}, {1, 2}, {2, 4}}, GlVertexStream::Usage::Stream);
    const uint8_t full = 255;
    white_.CreateAlpha(1, 1, &full);
    return true;
}

void GlCanvas::Begin(const mat4& toClip) {
    program_.Use();
    program_.Set("uToClip", toClip);
    program_.Set("uTexture", 0);
    // With no depth test, later triangles cover earlier ones, so submission order is the layering.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses a source factor of one so an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1
    // * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void GlCanvas::DrawPlain(const std::vector<float>& vertices, const mat4& toClip) {
    if (vertices.empty()) return;
    Begin(toClip);
    stream_.Upload(vertices.data(), vertices.size());
    white_.Bind(0);
    stream_.DrawTriangles(0, vertices.size() / UiBatch::kVertexFloats);
}

void GlCanvas::Draw(const UiBatch& batch, Font* font, const mat4& toClip,
                    const std::string& contentRoot) {
    if (batch.draws().empty()) return;
    const auto& sprites = batch.sprites();
    // Both vectors grow together and keep their old entries, so a sprite index must mean the same
    // picture from one batch to the next.
    if (spriteTried_.size() < sprites.size()) {
        spriteTried_.resize(sprites.size(), false);
        sprites_.resize(sprites.size());
    }
    Begin(toClip);
    stream_.Upload(batch.vertices().data(), batch.vertices().size());
    for (const UiDraw& d : batch.draws()) {
        const GlTexture* tex = &white_;
        if (d.texture.kind == UiTexture::Kind::Font && font) {
            const int band = d.texture.index;
            if (!fontBands_[band]) {
                const FontAtlas& a = font->Atlas(band);
                fontBands_[band] = std::make_unique<GlTexture>();
                fontBands_[band]->CreateAlpha(a.width, a.height, a.coverage.data());
            }
            tex = fontBands_[band].get();
        } else if (d.texture.kind == UiTexture::Kind::Sprite) {
            const auto i = static_cast<size_t>(d.texture.index);
            if (!spriteTried_[i]) {
                // Marked before loading, so a missing file costs one read and one log line rather
                // than one a frame.
                spriteTried_[i] = true;
                Bitmap picture;
                std::string error;
                const std::string path = contentRoot + "/" + sprites[i];
                if (ReadImage(path, picture, error)) {
                    sprites_[i] = std::make_unique<GlTexture>();
                    sprites_[i]->Create(picture, true, false);
                } else {
                    Log::Error("UI sprite '{}' drawn as a plain rectangle: {}", sprites[i], error);
                }
            }
            if (sprites_[i]) tex = sprites_[i].get();
        }
        // Comes after the lazy creation above, which leaves its own new texture bound.
        tex->Bind(0);
        stream_.DrawTriangles(d.first, d.count);
    }
}
