// Canvas scaling and canvas-group inheritance.
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/ui_layout.h"

// Works out how large a canvas draws and what the canvas groups over an object add up to. The
// scale comes from screen and reference size alone, while group state is built from the topmost
// ancestor down, each object folding its own groups into what it inherits.
float Canvas::ScaleFor(vec2 screen) const {
    const vec2 ref = referenceResolution;
    // Negating the whole test also catches NaN, which fails every comparison.
    if (!(screen.x > 0 && screen.y > 0 && ref.x > 0 && ref.y > 0)) return 1;
    // Blending the ratios in log space keeps the blend symmetric: at 0.5, doubling the width and
    // halving the height cancel out.
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float byWidth = std::log2(screen.x / ref.x);
    const float byHeight = std::log2(screen.y / ref.y);
    // With twice the reference width, equal height and m = 0.5, the logs are 1 and 0, giving
    // 2^0.5, about 1.41.
    const float s = std::exp2(byWidth + (byHeight - byWidth) * m);
    return std::isfinite(s) && s > 0 ? s : 1.0f;
}

float Canvas::scaleFactor() const {
    return ScaleFor(ui_detail::ScreenSize(gameObject().world()));
}

void CanvasGroup::SetAlpha(float value) {
    if (std::isfinite(value)) alpha = std::clamp(value, 0.0f, 1.0f);
}

GroupState ApplyGroups(const SceneObject& object, GroupState s) {
    for (auto& c : object.components()) {
        if (!c->alive() || !c->enabled()) continue;
        auto* g = dynamic_cast<const CanvasGroup*>(c.get());
        if (!g) continue;
        // The reset comes before the group's own values: inherited alpha 0.5 and own alpha 0.8
        // give 0.8, not 0.4.
        if (g->ignoreParentGroups) s = GroupState{};
        s.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
        s.interactable = s.interactable && g->interactable;
        s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
    }
    return s;
}

GroupState GroupStateOf(const SceneObject& object) {
    const Transform* parent = object.transform().parent();
    return ApplyGroups(object, parent ? GroupStateOf(parent->gameObject()) : GroupState{});
}
