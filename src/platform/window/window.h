// The game's window and GL context through SDL2: a resizable desktop window, or an offscreen
// surface (SDL's EGL driver on Mesa) for screenshots and tests without a display. The window
// also turns the desktop's events into the game's: keys and mouse drags into the touch controls,
// mouse and fingers into the UI pointer, focus into application pause, closing into quit.
#pragma once

#include <memory>
#include <string>

#include "platform/render/render_system.h"
#include "platform/window/desktop_input.h"

class World;

struct WindowOptions {
    std::string title = "Brakka";
    int width = 1280;
    int height = 720;
    bool offscreen = false;  // no display needed; never shown
};

// Sees each desktop event (an SDL_Event) before the game does; true keeps it from the game.
class WindowEventListener {
  public:
    virtual ~WindowEventListener() = default;
    virtual bool OnWindowEvent(const void* sdlEvent) = 0;
};

class Window : public RenderSurface {
  public:
    // Opens the window with an OpenGL 3.3 core context made current. Null with `error` set when
    // SDL or the GL driver cannot.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void DrawableSize(int& width, int& height) const override;
    void Present() override;
    // Swaps in step with the display when it can (desktop); off for offscreen runs.
    void SetVsync(bool on);
    bool offscreen() const { return offscreen_; }
    // The video driver SDL picked ("x11", "wayland", "offscreen").
    std::string driver() const;

    // Handles every pending event (call once per frame, before World::Frame).
    void PumpEvents(World& world);
    // Off: only closing the window is taken; keys, mouse, touches and focus are dropped (a
    // replay plays its own recorded input).
    void SetDeviceInput(bool on) { deviceInput_ = on; }
    // Not owned; null for none.
    void SetEventListener(WindowEventListener* listener) { listener_ = listener; }
    // The SDL window and GL context, for tools that draw with them (the debug panel).
    void* sdlWindow() const { return window_; }
    void* glContext() const { return context_; }

  private:
    Window() = default;
    void* window_ = nullptr;   // SDL_Window
    void* context_ = nullptr;  // SDL_GLContext
    bool offscreen_ = false;
    bool cursorShown_ = true;  // as last told to SDL
    DesktopInput desktop_;
    WindowEventListener* listener_ = nullptr;
    bool deviceInput_ = true;
};

// An offscreen GL window and render system for `world` (tests, benchmarks, headless
// screenshots). Null with `error` set when no GL context can be made.
RenderSystem* AddOffscreenRenderer(World& world, int width, int height, std::string& error);
