// The pass drawn over every frame once the scene is lit and post-processed: the UI canvases in
// their sorting order, then the debug overlay when it is shown.
#pragma once

#include <memory>
#include <string>

#include "platform/core/world.h"
#include "platform/render/debug_overlay.h"
#include "platform/render/font.h"
#include "platform/render/render_system.h"
#include "platform/render/ui_batch.h"

class GlCanvas;

class UiOverlay : public EngineSystem, public OverlayPass {
  public:
    // `fontPath` names the UI font; empty looks for DejaVu Sans on the system.
    explicit UiOverlay(World& world, std::string fontPath = {});
    ~UiOverlay() override;

    void DrawOverlay(const OverlayFrame& frame) override;
    void ReleaseGraphics() override;
    void Shutdown() override { ReleaseGraphics(); }

    // Drawn after the canvases while it is visible.
    DebugOverlay& debug() { return debug_; }

    const UiBatch& batch() const { return batch_; }
    // The font texts are drawn with; not loaded when no font file was found.
    const Font& font() const { return font_; }

  private:
    void LoadFont();

    World& world_;
    std::string fontPath_;
    bool fontTried_ = false;
    Font font_;
    UiBatch batch_;
    std::unique_ptr<GlCanvas> gl_;
    bool glFailed_ = false;
    DebugOverlay debug_;
    std::vector<float> lineVertices_;  // the debug lines' quads, kept between frames
};

// Adds the UI pass to `world` and hands it to `render`; the debug overlay listens to the render
// surface's window (F1) and starts shown when `showDebug` is set.
UiOverlay& AddUiOverlay(World& world, RenderSystem& render, std::string fontPath = {},
                        bool showDebug = false);
