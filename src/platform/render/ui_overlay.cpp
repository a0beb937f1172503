// The overlay pass: canvases, then debug drawing.
#include "platform/render/ui_overlay.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/log.h"
#include "platform/render/gl/gl_canvas.h"
#include "platform/render/material.h"
#include "platform/window/window.h"

// Draws the UI canvases and, when visible, the debug lines and panel on top of a frame. The font
// and the GL canvas are made on the first DrawOverlay, since both need work that can fail, and a
// failure is remembered so that it is logged once rather than on each frame. ReleaseGraphics drops
// the GL side and lets the next frame build it again.
UiOverlay::UiOverlay(World& world, std::string fontPath)
    : world_(world), fontPath_(std::move(fontPath)) {}

// Defined here because the header only forward-declares GlCanvas, and the unique_ptr needs the
// complete type to delete it.
UiOverlay::~UiOverlay() = default;

void UiOverlay::LoadFont() {
    fontTried_ = true;
    const std::string path = FindUiFont(fontPath_);
    if (path.empty()) {
        if (fontPath_.empty())
            Log::Error(
                "No UI font found (DejaVuSans.ttf is not on the system's font path): texts "
                "are not drawn");
        else
            Log::Error("{}: the UI font cannot be read: texts are not drawn", fontPath_);
        return;
    }
    std::string error;
    if (!font_.Load(path, error)) Log::Error("{}: texts are not drawn", error);
}

void UiOverlay::DrawOverlay(const OverlayFrame& frame) {
    if (!fontTried_) LoadFont();
    if (!gl_ && !glFailed_) {
        auto gl = std::make_unique<GlCanvas>();
        std::string error;
        if (gl->Init(error)) {
            gl_ = std::move(gl);
        } else {
            glFailed_ = true;
            Log::Error("The UI is not drawn: {}", error);
        }
    }
    if (gl_) {
        batch_.Build(world_, &font_);
        // The layout works in the window's points; a high-density drawable has more pixels.
        const Application& app = world_.application();
        // On a 2880 pixel wide frame with a 1440 point screen the x scale is 2. With a zero screen
        // size the scale is skipped, which avoids dividing by zero.
        mat4 toClip = frame.pixelToClip;
        if (app.screenWidth > 0 && app.screenHeight > 0)
            toClip =
                glm::scale(toClip, vec3(static_cast<float>(frame.width) / app.screenWidth,
                                        static_cast<float>(frame.height) / app.screenHeight, 1));
        gl_->Draw(batch_, &font_, toClip, Materials::ContentRoot());
        if (debug_.visible) {
            lineVertices_.clear();
            debug_.BuildLines(world_, frame, lineVertices_);
            gl_->DrawPlain(lineVertices_, toClip);
        }
    }
    if (debug_.visible) debug_.DrawPanel(world_, frame);
}

void UiOverlay::ReleaseGraphics() {
    gl_.reset();
    // Clearing the failure flag allows another Init after the release; fontTried_ stays set, so
    // the font is not looked for again.
    glFailed_ = false;
    debug_.ReleaseGraphics();
}

UiOverlay& AddUiOverlay(World& world, RenderSystem& render, std::string fontPath, bool showDebug) {
    UiOverlay& overlay = world.AddSystem<UiOverlay>(world, std::move(fontPath));
    render.SetOverlay(&overlay);
    overlay.debug().visible = showDebug;
    if (auto* window = dynamic_cast<Window*>(render.surface())) {
        overlay.debug().Attach(window->sdlWindow(), window->glContext());
        window->SetEventListener(&overlay.debug());
    }
    return overlay;
}
