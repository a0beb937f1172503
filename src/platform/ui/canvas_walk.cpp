// The draw-order walk over every root canvas.
#include "platform/ui/canvas_walk.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_layout.h"

using ui_detail::Frame;
using Rect = RectTransform::Rect;

namespace {

// Walks each draw root depth first, handing the visitor every active object that has a
// RectTransform. Frame, group state and clip are passed down by value, so siblings can't affect
// each other. Run starts one walk per canvas from DrawRoots, and Visit skips children that sort on
// their own, since they get a walk themselves.
struct DrawWalk {
    vec2 screen;
    CanvasVisitor& visitor;

    void Visit(const Transform& t, const Frame& parent, GroupState inherited, const Rect& clip,
               const Canvas* root) const {
        const SceneObject& o = t.gameObject();
        if (!o.activeInHierarchy()) return;
        const GroupState g = ApplyGroups(o, inherited);
        const RectTransform* rt = o.GetComponent<RectTransform>();
        const Frame f = ui_detail::WalkFrame(o, parent, root, screen);
        const Rect r = f.ScreenRect();
        if (rt) visitor.Visit(o, r, clip, g.alpha, std::abs(f.scale.y));
        Rect inner = clip;
        if (rt && ui_detail::Enabled<ScrollRect>(o)) {
            inner.min = glm::max(clip.min, r.min);
            // The maximum never falls below the minimum: a view at x 150 to 200 inside a clip of 0
            // to 100 gives 150 to 150, an empty clip, not an inverted one.
            inner.max = glm::max(inner.min, glm::min(clip.max, r.max));
        }
        for (const Transform* child : t.children())
            if (!ui_detail::SortsOnItsOwn(child->gameObject())) Visit(*child, f, g, inner, nullptr);
    }
};

}  // namespace

void CanvasWalk::Run(World& world, CanvasVisitor& visitor) {
    ui_detail::DrawRoots(world, canvases_);
    const vec2 screen = ui_detail::ScreenSize(world);
    const DrawWalk walk{screen, visitor};
    const Rect everywhere{vec2(-INFINITY), vec2(INFINITY)};
    for (const Canvas* c : canvases_) {
        const Transform* parent = c->transform().parent();
        // The walk of a nested canvas starts below its parents, so their groups are gathered here;
        // otherwise a faded panel would show it at full alpha.
        const GroupState above = parent ? GroupStateOf(parent->gameObject()) : GroupState{};
        const bool root = ui_detail::IsRootCanvas(*c);
        walk.Visit(c->transform(), ui_detail::DrawRootParentFrame(*c), above, everywhere,
                   root ? c : nullptr);
    }
}
