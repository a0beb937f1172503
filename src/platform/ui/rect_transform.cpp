// Layout: each rect is placed in its parent's rect, from the root canvas (the screen) down.
#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_layout.h"

namespace ui_detail {

// Turns anchors, pivots and scales into pixel rectangles and decides which canvases start a draw
// walk. A Frame holds a rect in canvas units plus the scale and offset that take it to the screen.
// FrameOf climbs to the top and places one object, while WalkFrame takes a single step from a
// parent frame already known; both rely on ScreenFrame and ChildFrame, so drawing and ScreenRect
// agree.
RectTransform::Rect Frame::ScreenRect() const {
    const vec2 a = ToScreen(min), b = ToScreen(max);
    return {glm::min(a, b), glm::max(a, b)};
}

vec2 ScreenSize(World& world) {
    const Application& app = world.application();
    return {static_cast<float>(app.screenWidth), static_cast<float>(app.screenHeight)};
}

Frame ScreenFrame(vec2 screen, float pixelsPerUnit) {
    const float s = pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f;
    Frame f;
    f.min = vec2(0);
    f.max = screen / s;
    // Units grow upwards and pixels downwards, hence the negative y scale and the offset by screen
    // height. At 1920x1080 and scale 2 the rect is 960x540 units, and unit (0, 0) lands on pixel
    // (0, 1080).
    f.scale = vec2(s, -s);
    f.offset = vec2(0, screen.y);
    return f;
}

Frame ChildFrame(const Frame& parent, const RectTransform& rt) {
    const vec2 span = parent.max - parent.min;
    const vec2 aMin = parent.min + rt.anchorMin * span;
    const vec2 aMax = parent.min + rt.anchorMax * span;
    // Anchors 0 and 1 in a 1920-wide parent with sizeDelta -40 give 1880; a larger negative delta
    // stops at zero size.
    const vec2 size = glm::max(aMax - aMin + rt.sizeDelta, vec2(0));
    const vec2 pivot = glm::mix(aMin, aMax, rt.pivot) + rt.anchoredPosition;
    const vec3 ls = rt.transform().localScale();
    const vec2 s(ls.x, ls.y);
    Frame f;
    f.min = pivot - size * rt.pivot;
    f.max = f.min + size;
    f.scale = parent.scale * s;
    // Chosen so that the pivot lands on the same pixel whatever the local scale, which makes the
    // rect and its children scale around it.
    f.offset = parent.scale * (pivot - pivot * s) + parent.offset;
    return f;
}

namespace {
struct Placed {
    Frame frame;
    bool underCanvas;
};

Placed Place(const Transform& t) {
    const SceneObject& o = t.gameObject();
    const vec2 screen = ScreenSize(o.world());
    const Placed parent = t.parent() ? Place(*t.parent()) : Placed{ScreenFrame(screen, 1), false};
    // Only the topmost canvas takes the whole screen, and its own RectTransform is ignored; a
    // canvas below it is placed like any other rect.
    if (!parent.underCanvas)
        if (const Canvas* c = o.GetComponent<Canvas>())
            return {ScreenFrame(screen, c->scaleFactor()), true};
    if (const RectTransform* rt = o.GetComponent<RectTransform>())
        return {ChildFrame(parent.frame, *rt), parent.underCanvas};
    return parent;
}
}  // namespace

Frame WalkFrame(const SceneObject& o, const Frame& parent, const Canvas* root, vec2 screen) {
    if (root) return ScreenFrame(screen, root->scaleFactor());
    if (const RectTransform* rt = o.GetComponent<RectTransform>()) return ChildFrame(parent, *rt);
    return parent;
}

Frame FrameOf(const Transform& t) {
    return Place(t).frame;
}

bool IsRootCanvas(const Canvas& c) {
    for (const Transform* t = c.transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

bool IsDrawRoot(const Canvas& c) {
    return c.overrideSorting || IsRootCanvas(c);
}

// Has to agree with DrawRoots, or a nested canvas would be drawn twice or not at all. A disabled
// one is in neither, so its content is drawn with the parent canvas.
bool SortsOnItsOwn(const SceneObject& o) {
    for (auto& c : o.components())
        if (c->alive() && c->enabled())
            if (auto* canvas = dynamic_cast<const Canvas*>(c.get());
                canvas && canvas->overrideSorting)
                return !IsRootCanvas(*canvas);
    return false;
}

void DrawRoots(World& world, std::vector<Canvas*>& out) {
    out.clear();
    world.FindAll(out);
    std::erase_if(out,
                  [](const Canvas* c) { return !c->enabled() || !c->alive() || !IsDrawRoot(*c); });
    const auto before = [](const Canvas* a, const Canvas* b) {
        if (a->layer != b->layer) return a->layer < b->layer;
        return a->sortingOrder < b->sortingOrder;
    };
    // Stable and in place: std::stable_sort would take a buffer every frame, and there are a
    // handful.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j - 1], out[j]);
}

Frame DrawRootParentFrame(const Canvas& c) {
    const Transform* parent = c.transform().parent();
    // A root canvas takes its frame from the screen in WalkFrame, so the blank frame returned here
    // is never used for it.
    if (IsRootCanvas(c) || !parent) return Frame{};
    return FrameOf(*parent);
}

}  // namespace ui_detail

RectTransform::Rect RectTransform::ScreenRect() const {
    return ui_detail::FrameOf(transform()).ScreenRect();
}
