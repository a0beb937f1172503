// Choosing the frame's post-processing profile.
#include "platform/render/post_process.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/render/camera.h"

// Picks the highest-priority enabled volume of positive weight among the active objects and scales
// its profile towards neutral, which is zero in every field, unless a disabled layer on the camera
// ends the search first.
PostProcessProfile ResolvePostProcess(const World& world, const Camera* camera, bool& active) {
    active = false;
    PostProcessProfile out;
    if (camera)
        if (const PostProcessLayer* layer = camera->gameObject().GetComponent<PostProcessLayer>();
            layer && !layer->enabled())
            return out;
    const PostProcessVolume* best = nullptr;
    world.ForEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        const PostProcessVolume* v = o.GetComponent<PostProcessVolume>();
        if (!v || !v->enabled() || v->weight <= 0) return;
        // The strict comparison keeps the volume visited first when priorities tie.
        if (!best || v->priority > best->priority) best = v;
    });
    if (!best) return out;
    const PostProcessProfile& p = best->EffectiveProfile();
    const float w = std::clamp(best->weight, 0.0f, 1.0f);
    out.exposure = p.exposure * w;
    // Clamping comes before weighting: a saturation of 150 at weight 0.5 gives 50, not 75.
    out.saturation = std::clamp(p.saturation, -100.0f, 100.0f) * w;
    out.contrast = std::clamp(p.contrast, -100.0f, 100.0f) * w;
    out.vignette = std::clamp(p.vignette, 0.0f, 1.0f) * w;
    active = out.exposure != 0 || out.saturation != 0 || out.contrast != 0 || out.vignette != 0;
    return out;
}
