// Resolving the frame's light and render settings from the loaded scenes.
#include "platform/render/lighting.h"

#include <algorithm>

#include "platform/core/world.h"

namespace {

// The first active, enabled T, preferring the active scene's (the menus load over nothing, the
// gameplay scene over its additive city).
template <class T>
const T* FirstInScenes(const World& world) {
    const T* first = nullptr;
    const T* inActive = nullptr;
    world.ForEachObject([&](SceneObject& o) {
        if (inActive || !o.activeInHierarchy()) return;
        const T* c = o.GetComponent<T>();
        if (!c || !c->enabled()) return;
        if (!first) first = c;
        if (world.activeScene() && o.scene() == world.activeScene()) inActive = c;
    });
    return inActive ? inActive : first;
}

}  // namespace

SceneLighting ResolveLighting(const World& world) {
    SceneLighting out;
    if (const Light* l = FirstInScenes<Light>(world)) {
        const vec3 d = l->transform().forward();
        out.lightDirection = glm::length(d) > 0 ? glm::normalize(d) : vec3(0, -1, 0);
        const float i = std::max(0.0f, l->intensity);
        out.lightColor = {l->color.r * i, l->color.g * i, l->color.b * i, 1};
        out.shadows = l->shadows;
        out.shadowStrength = std::clamp(l->shadowStrength, 0.0f, 1.0f);
        out.shadowDistance = std::clamp(l->shadowDistance, 1.0f, 1000.0f);
    } else {
        out.lightDirection = glm::normalize(out.lightDirection);
    }
    if (const RenderSettings* s = FirstInScenes<RenderSettings>(world)) {
        out.ambient = s->ambientLight;
        out.sky = s->skyColor;
        out.fog = s->fog;
        out.fogColor = s->fogColor;
        out.fogStart = std::max(0.0f, s->fogStartDistance);
        // An end at or before the start would divide by nothing: fog then cuts in at the start.
        out.fogEnd = std::max(out.fogStart + 0.01f, s->fogEndDistance);
    }
    return out;
}
