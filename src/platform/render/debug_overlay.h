// The debug overlay (F1): a Dear ImGui panel with the frame's phase times and counts, and
// toggles that draw colliders, hit boxes, ground rays and navigation paths as lines in world
// space over the frame. Hidden unless asked for; while hidden it costs nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/debug_draw.h"
#include "platform/core/world.h"
#include "platform/render/render_system.h"
#include "platform/window/window.h"

class DebugOverlay : public WindowEventListener {
  public:
    DebugOverlay();
    ~DebugOverlay() override;
    DebugOverlay(const DebugOverlay&) = delete;
    DebugOverlay& operator=(const DebugOverlay&) = delete;

    bool visible = false;
    unsigned layers = kDebugColliders | kDebugHitBoxes;  // what the toggles show

    // Buttons of the panel's developer section (complete or fail the mission, unlock every
    // level). Only a run started for development adds them, so no player ever sees them.
    struct Action {
        std::string label;
        std::function<void()> run;
    };
    std::vector<Action> actions;

    // The window the panel reads the mouse from and draws with (an SDL window and its GL
    // context); without one the lines are drawn but the panel is not.
    void Attach(void* sdlWindow, void* glContext);
    // A window event (an SDL_Event): F1 shows and hides; while shown the panel sees the rest.
    // True when the panel took it and the game should not.
    bool HandleEvent(const void* sdlEvent);
    bool OnWindowEvent(const void* sdlEvent) override { return HandleEvent(sdlEvent); }

    // The world's debug lines for the layers turned on, as screen quads in the UI's vertex
    // layout (pixels, texture coordinate, colour), appended to `out`.
    void BuildLines(World& world, const OverlayFrame& frame, std::vector<float>& out);
    // The panel, drawn with ImGui.
    void DrawPanel(World& world, const OverlayFrame& frame);
    void ReleaseGraphics();

    const DebugLines& lines() const { return lines_; }

  private:
    void Gather(World& world);

    DebugLines lines_;
    std::vector<IDebugDrawable*> drawables_;  // scratch
    void* window_ = nullptr;
    void* context_ = nullptr;
    struct Panel;
    std::unique_ptr<Panel> panel_;  // ImGui's context and back ends, made when first shown
};
