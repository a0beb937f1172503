// The render phase: the frame's eye, the back end's draw, screenshots and presenting.
#include "platform/render/render_system.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace {

class NullBackend : public RenderBackend {
  public:
    const char* name() const override { return "null"; }
    void DrawFrame(World&, int, int, OverlayPass*, bool, RenderTimings&) override {}
    bool ReadPixels(Bitmap&) override { return false; }
};

}  // namespace

std::unique_ptr<RenderBackend> CreateNullBackend() {
    return std::make_unique<NullBackend>();
}

mat4 WorldMatrix(const Transform& t) {
    mat4 local = glm::translate(mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation());
    local = glm::scale(local, t.localScale());
    return t.parent() ? WorldMatrix(*t.parent()) * local : local;
}

FrameCamera ResolveCamera(const World& world, float aspect) {
    (void)world;  // Camera::main() reads the current world
    FrameCamera f;
    aspect = aspect > 0 ? aspect : 1;
    if (const Camera* c = Camera::main()) {
        const Transform& t = c->transform();
        f.camera = c;
        f.position = t.position();
        f.forward = t.forward();
        f.right = t.right();
        f.up = t.up();
        f.nearClip = c->nearClipPlane;
        f.farClip = c->farClipPlane;
        f.view = c->ViewMatrix();
        f.projection = c->ProjectionMatrix(aspect);
    } else {
        // No camera in the loaded scenes: look at the middle of the world from above and behind,
        // so a scene being built still shows what it has.
        f.forward = glm::normalize(-f.position);
        f.right = glm::normalize(glm::cross(math::kUp, f.forward));
        f.up = glm::cross(f.forward, f.right);
        f.view = glm::lookAtLH(f.position, vec3(0), math::kUp);
        f.projection = glm::perspectiveLH_NO(60 * math::kDeg2Rad, aspect, f.nearClip, f.farClip);
    }
    f.viewProjection = f.projection * f.view;
    return f;
}

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend,
                           std::unique_ptr<RenderSurface> surface)
    : backend_(backend ? std::move(backend) : CreateNullBackend()), surface_(std::move(surface)) {}

RenderSystem::~RenderSystem() {
    Shutdown();
}

RenderSystem* RenderSystem::Current() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSystem<RenderSystem>() : nullptr;
}

void RenderSystem::Render() {
    if (!surface_) return;  // the null back end has nothing to draw into
    if (drawOnlyCaptures && capturePath_.empty()) return;
    int width = 0, height = 0;
    surface_->DrawableSize(width, height);
    if (width <= 0 || height <= 0) return;  // minimised
    timings_ = {};
    backend_->DrawFrame(World::Current(), width, height, overlay_, profile_, timings_);
    ++framesDrawn_;
    if (!capturePath_.empty()) {
        std::string error;
        if (!backend_->ReadPixels(captured_)) {
            ++failedCaptures_;
            Log::Error("{}: the frame has no pixels to write", capturePath_);
        } else if (!WritePng(captured_, capturePath_, error)) {
            ++failedCaptures_;
            Log::Error("{}", error);
        } else {
            Log::Info("Screenshot written to {}", capturePath_);
        }
        capturePath_.clear();
    }
    surface_->Present();
}

void RenderSystem::Shutdown() {
    // GL objects go while their context is still there.
    if (overlay_) overlay_->ReleaseGraphics();
    overlay_ = nullptr;
    backend_ = CreateNullBackend();
    surface_.reset();
}
