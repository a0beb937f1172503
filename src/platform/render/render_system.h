// The render phase of the frame: resolves what one frame is seen through and lit by, hands the
// world to a back end (GL through a window or an offscreen surface, or the null back end of plain
// headless runs), writes requested screenshots and presents. The UI canvas is drawn on top by an
// OverlayPass after post-processing.
#pragma once

#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/render/bitmap.h"

class Camera;
class Transform;

// Milliseconds of the last frame in each pass. Only measured (with the GPU finished between
// passes) when profiling is on; otherwise they read 0.
struct RenderTimings {
    double scene = 0, particles = 0, ui = 0, post = 0;
};

// The eye of one frame: the main camera's, or a fallback looking at the origin when the loaded
// scenes have no camera.
struct FrameCamera {
    const Camera* camera = nullptr;  // nullptr for the fallback
    vec3 position{0, 20, -40};
    vec3 forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
    float nearClip = 0.3f, farClip = 1000;
    mat4 view{1}, projection{1}, viewProjection{1};
};
FrameCamera ResolveCamera(const World& world, float aspect);

// The object's full world matrix (translation, rotation and scale down its parent chain), so a
// part on a bone follows the bone exactly.
mat4 WorldMatrix(const Transform& t);

// What the UI drawer gets: the viewport in pixels and the matrix from pixels (origin top-left,
// y down) to clip space. Depth testing is off, alpha blending on, the viewport covers the frame.
struct OverlayFrame {
    int width = 0, height = 0;
    mat4 pixelToClip{1};
};
class OverlayPass {
  public:
    virtual ~OverlayPass() = default;
    virtual void DrawOverlay(const OverlayFrame& frame) = 0;
    // The GL context is about to go: drop every GL object now.
    virtual void ReleaseGraphics() {}
};

// Where frames go: a desktop window or an offscreen surface. Owns the GL context.
class RenderSurface {
  public:
    virtual ~RenderSurface() = default;
    virtual void DrawableSize(int& width, int& height) const = 0;
    virtual void Present() = 0;
};

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;
    // Draws the world into the current target of `width` x `height` pixels.
    virtual void DrawFrame(World& world, int width, int height, OverlayPass* overlay, bool profile,
                           RenderTimings& timings) = 0;
    // The frame just drawn (before it is presented); false when there are no pixels.
    virtual bool ReadPixels(Bitmap& out) = 0;
};
// Draws nothing: plain headless runs and tests stay free of GL.
std::unique_ptr<RenderBackend> CreateNullBackend();

class RenderSystem : public EngineSystem {
  public:
    // `surface` may be null (the null back end); the system owns both and drops the back end
    // first, while the surface's context still exists.
    RenderSystem(std::unique_ptr<RenderBackend> backend, std::unique_ptr<RenderSurface> surface);
    ~RenderSystem() override;

    // The current world's render system; nullptr when it has none.
    static RenderSystem* Current();

    RenderBackend& backend() { return *backend_; }
    RenderSurface* surface() { return surface_.get(); }
    bool drawsPixels() const { return surface_ != nullptr; }

    // The UI canvas pass drawn over each frame; not owned; null for none.
    void SetOverlay(OverlayPass* overlay) { overlay_ = overlay; }
    OverlayPass* overlay() const { return overlay_; }

    // Writes the next frame drawn to `path` as a PNG (before it is presented).
    void CaptureNextFrame(std::string path) { capturePath_ = std::move(path); }
    // Screenshots asked for that could not be written (the run's exit code says so).
    int failedCaptures() const { return failedCaptures_; }
    // The pixels of the last frame drawn.
    bool ReadPixels(Bitmap& out) { return backend_->ReadPixels(out); }

    // Draws only the frames asked for as screenshots (headless runs: nobody sees the rest, and
    // the game's state never depends on drawing).
    bool drawOnlyCaptures = false;

    void SetProfiling(bool on) { profile_ = on; }
    bool profiling() const { return profile_; }
    const RenderTimings& timings() const { return timings_; }
    int framesDrawn() const { return framesDrawn_; }

    void Render() override;
    void Shutdown() override;

  private:
    std::unique_ptr<RenderBackend> backend_;
    std::unique_ptr<RenderSurface> surface_;
    OverlayPass* overlay_ = nullptr;
    std::string capturePath_;
    int failedCaptures_ = 0;
    Bitmap captured_;
    RenderTimings timings_;
    bool profile_ = false;
    int framesDrawn_ = 0;
};
