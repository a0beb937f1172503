// Quads of the UI in draw order.
#include "platform/render/ui_batch.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/input/on_screen_controls.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/widgets.h"

using Rect = RectTransform::Rect;

namespace {

// Turns the UI into a flat list of coloured, textured triangles. Build empties the buffers, sets
// the font and pressed object that Visit relies on, and starts the walk. Visit turns an object's
// enabled widgets into rectangles, and Quad clips them and appends their vertices, extending the
// last draw while the texture stays the same.
template <class T>
const T* EnabledOn(const SceneObject& o) {
    // The cast also matches classes derived from T, and the first match in component order wins.
    for (auto& c : o.components())
        if (c->alive() && c->enabled())
            if (auto* t = dynamic_cast<const T*>(c.get())) return t;
    return nullptr;
}

Color Tinted(Color c, float rgb, float alpha) {
    return {c.r * rgb, c.g * rgb, c.b * rgb, c.a * alpha};
}

// How a held button and a locked one look: darker, and faded.
constexpr float kPressedShade = 0.6f;
constexpr float kLockedAlpha = 0.5f;

}  // namespace

void UiBatch::Build(World& world, Font* font) {
    font_ = font && font->loaded() ? font : nullptr;
    const UiInput* input = world.GetSystem<UiInput>();
    pressed_ = input ? input->pressedObject() : nullptr;
    // The sprite names are not cleared with these, so a sprite keeps its index from one build to
    // the next.
    vertices_.clear();
    draws_.clear();
    walk_.Run(world, *this);
}

void UiBatch::Visit(const SceneObject& o, const Rect& rect, const Rect& clip, float alpha,
                    float pixelsPerUnit) {
    // Written as a negation so that a NaN alpha is skipped too.
    if (!(alpha > 0)) return;
    const Slider* slider = EnabledOn<Slider>(o);
    if (const Image* image = EnabledOn<Image>(o)) {
        float rgb = 1, a = alpha;
        if (const auto* b = EnabledOn<OnScreenButton>(o); b && b->held()) rgb = kPressedShade;
        if (const auto* b = EnabledOn<Button>(o)) {
            if (!b->IsInteractable())
                a *= kLockedAlpha;
            else if (&o == pressed_)
                rgb = kPressedShade;
        }
        // A slider's image is its fill: the share of the range, from the left.
        float share = std::clamp(image->fillAmount, 0.0f, 1.0f);
        // Both shares multiply: a fillAmount of 0.5 with the slider halfway gives 0.25, so 50 of
        // 200 pixels are drawn.
        if (slider) share *= slider->normalizedValue();
        Rect r = rect;
        r.max.x = r.min.x + rect.size().x * share;
        const UiTexture tex = image->sprite.empty()
                                  ? UiTexture{}
                                  : UiTexture{UiTexture::Kind::Sprite, SpriteIndex(image->sprite)};
        // The texture's right edge follows the share, so a partial fill crops the sprite instead
        // of squeezing it.
        if (share > 0) Quad(r, vec2(0), vec2(share, 1), Tinted(image->color, rgb, a), clip, tex);
    } else if (slider) {
        Rect r = rect;
        r.max.x = r.min.x + rect.size().x * slider->normalizedValue();
        Quad(r, vec2(0), vec2(1), Tinted(Color::White(), 1, alpha), clip, {});
    }
    if (const Scrollbar* bar = EnabledOn<Scrollbar>(o)) {
        // The handle covers `size` of the track; a bar taller than wide runs bottom to top.
        const vec2 size = rect.size();
        const float share = std::clamp(bar->size, 0.0f, 1.0f);
        // The handle travels only over the track it does not cover: with size 0.2 and value 0.5 it
        // starts at 0.4 and ends at 0.6, and at value 1 it ends flush with the track.
        const float at = std::clamp(bar->value, 0.0f, 1.0f) * (1 - share);
        Rect h = rect;
        if (size.y > size.x) {
            // Screen y grows downwards, so value 0 is measured from max.y.
            h.max.y = rect.max.y - size.y * at;
            h.min.y = h.max.y - size.y * share;
        } else {
            h.min.x = rect.min.x + size.x * at;
            h.max.x = h.min.x + size.x * share;
        }
        Quad(h, vec2(0), vec2(1), Color{0.85f, 0.85f, 0.85f, 0.8f * alpha}, clip, {});
    }
    if (const Text* text = EnabledOn<Text>(o); text && font_ && !text->text.empty()) {
        glyphs_.clear();
        const float pixels = static_cast<float>(text->fontSize) * pixelsPerUnit;
        const int band = font_->Layout(text->text, pixels, rect, text->alignment, glyphs_);
        const Color c = Tinted(text->color, 1, alpha);
        for (const GlyphQuad& g : glyphs_)
            Quad({g.min, g.max}, g.uvMin, g.uvMax, c, clip, {UiTexture::Kind::Font, band});
    }
}

void UiBatch::Quad(Rect r, vec2 uvMin, vec2 uvMax, Color c, const Rect& clip, UiTexture texture) {
    if (!(c.a > 0)) return;
    // Cut to the clip, moving the texture coordinates with the edges.
    const vec2 size = r.size();
    // An empty rectangle must leave here, since its size is the divisor below.
    if (!(size.x > 0 && size.y > 0)) return;
    const vec2 lo = glm::max(r.min, clip.min), hi = glm::min(r.max, clip.max);
    if (!(hi.x > lo.x && hi.y > lo.y)) return;
    const vec2 duv = uvMax - uvMin;
    // A quad from x 0 to 100 clipped at 25 starts a quarter of the way into its texture range.
    const vec2 t0 = uvMin + duv * (lo - r.min) / size;
    const vec2 t1 = uvMin + duv * (hi - r.min) / size;
    // Only neighbouring quads share a draw; merging across another texture would change what
    // covers what.
    if (draws_.empty() || !(draws_.back().texture == texture)) {
        const auto first = static_cast<uint32_t>(vertices_.size() / kVertexFloats);
        draws_.push_back({texture, first, 0});
    }
    const float corners[6][4] = {{lo.x, lo.y, t0.x, t0.y}, {hi.x, lo.y, t1.x, t0.y},
                                 {hi.x, hi.y, t1.x, t1.y}, {lo.x, lo.y, t0.x, t0.y},
                                 {hi.x, hi.y, t1.x, t1.y}, {lo.x, hi.y, t0.x, t1.y}};
    // The floats added per corner must number kVertexFloats, or the next draw's first vertex is
    // wrong.
    for (const auto& v : corners)
        vertices_.insert(vertices_.end(), {v[0], v[1], v[2], v[3], c.r, c.g, c.b, c.a});
    draws_.back().count += 6;
}

// An index is a position in sprites_, so names are only appended, never reordered.
int UiBatch::SpriteIndex(const std::string& name) {
    for (size_t i = 0; i < sprites_.size(); ++i)
        if (sprites_[i] == name) return static_cast<int>(i);
    sprites_.push_back(name);
    return static_cast<int>(sprites_.size() - 1);
}
