// SDL2 window, GL context and desktop events.
#include "platform/window/window.h"

#include <SDL.h>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/gl/gl_backend.h"

namespace {

SDL_Window* Sdl(void* w) {
    return static_cast<SDL_Window*>(w);
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string& error) {
    // The offscreen driver renders through EGL with no X server; the desktop takes what SDL finds.
    if (o.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Touches arrive as finger events; the mouse copies SDL would make of them would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        if (o.offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        return nullptr;
    }
    if (o.offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    // SDL video and the GL driver stay up for the rest of the process once started (the window
    // itself goes with its owner): unloading the driver with the last window would leave its own
    // caches unreachable, and a second window would only load it again.
    static const bool driverPinned = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)driverPinned;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
    std::unique_ptr<Window> w(new Window());
    w->offscreen_ = o.offscreen;
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  o.width, o.height, flags);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(Sdl(w->window_));
    if (!w->context_) {
        error = std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(Sdl(w->window_), w->context_);
    w->SetVsync(!o.offscreen);
    return w;
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(Sdl(window_));
}

void Window::DrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(Sdl(window_), &width, &height);
}

void Window::Present() {
    SDL_GL_SwapWindow(Sdl(window_));
}

void Window::SetVsync(bool on) {
    // Vsync is a wish: without it the run loop's own pacing holds the frame rate.
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

std::string Window::driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

namespace {

// The game's reading of one SDL event; false for events the game does not take.
bool Translate(const SDL_Event& e, int pixW, int pixH, DesktopEvent& out) {
    using Kind = DesktopEvent::Kind;
    switch (e.type) {
        case SDL_QUIT:
            out.kind = Kind::Quit;
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                out.kind = Kind::FocusLost;
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                out.kind = Kind::FocusGained;
            else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                out.kind = Kind::Quit;
            else
                return false;
            return true;
        case SDL_APP_WILLENTERBACKGROUND:
            out.kind = Kind::FocusLost;
            return true;
        case SDL_APP_DIDENTERFOREGROUND:
            out.kind = Kind::FocusGained;
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) return false;
            out.kind = e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
            out.key = SDL_GetKeyName(e.key.keysym.sym);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches come as finger events; the mouse copies SDL makes of them are dropped.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return false;
            out.kind = e.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseDown : Kind::MouseUp;
            out.position = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            out.kind = Kind::MouseMove;
            out.position = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
            out.motion = {static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)};
            out.leftHeld = (e.motion.state & SDL_BUTTON_LMASK) != 0;
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            out.kind = e.type == SDL_FINGERDOWN ? Kind::FingerDown
                       : e.type == SDL_FINGERUP ? Kind::FingerUp
                                                : Kind::FingerMove;
            // Finger positions are 0..1 of the window; the UI works in the frame's pixels.
            out.position = {e.tfinger.x * static_cast<float>(pixW),
                            e.tfinger.y * static_cast<float>(pixH)};
            out.finger = static_cast<long long>(e.tfinger.fingerId);
            return true;
        default:
            return false;
    }
}

}  // namespace

void Window::PumpEvents(World& world) {
    Application& app = world.application();
    int winW = 0, winH = 0, pixW = 0, pixH = 0;
    SDL_GetWindowSize(Sdl(window_), &winW, &winH);
    SDL_GL_GetDrawableSize(Sdl(window_), &pixW, &pixH);
    // The screen is the frame's pixels; on a high-density display the mouse speaks in window
    // points, which are scaled to them.
    app.screenWidth = pixW;
    app.screenHeight = pixH;
    if (app.cursorVisible != cursorShown_) {
        cursorShown_ = app.cursorVisible;
        SDL_ShowCursor(cursorShown_ ? SDL_ENABLE : SDL_DISABLE);
    }
    const vec2 toPixels(winW > 0 ? static_cast<float>(pixW) / static_cast<float>(winW) : 1.0f,
                        winH > 0 ? static_cast<float>(pixH) / static_cast<float>(winH) : 1.0f);
    SDL_Event e;
    DesktopEvent d;
    while (SDL_PollEvent(&e)) {
        if (listener_ && listener_->OnWindowEvent(&e)) continue;
        d = DesktopEvent{};
        if (!Translate(e, pixW, pixH, d)) continue;
        if (!deviceInput_ && d.kind != DesktopEvent::Kind::Quit) continue;
        if (d.kind == DesktopEvent::Kind::MouseDown || d.kind == DesktopEvent::Kind::MouseMove ||
            d.kind == DesktopEvent::Kind::MouseUp) {
            d.position *= toPixels;
            d.motion *= toPixels;
        }
        desktop_.Handle(world, d);
    }
}

RenderSystem* AddOffscreenRenderer(World& world, int width, int height, std::string& error) {
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.offscreen = true;
    std::unique_ptr<Window> window = Window::Open(o, error);
    if (!window) return nullptr;
    std::unique_ptr<RenderBackend> backend = CreateGlBackend(error);
    if (!backend) return nullptr;
    return &world.AddSystem<RenderSystem>(std::move(backend), std::move(window));
}
