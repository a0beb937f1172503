// Layout frames shared by the UI's own files (not part of the public header).
#pragma once

#include <vector>

#include "platform/core/scene_object.h"
#include "platform/ui/rect_transform.h"

class Canvas;
class World;

namespace ui_detail {

// A laid-out rect in its own layout space (reference units, y up) and the per-axis map from that
// space to screen pixels (y down): pixel = scale * p + offset.
struct Frame {
    vec2 min{0}, max{0};
    vec2 scale{1, -1}, offset{0};
    vec2 ToScreen(vec2 p) const { return scale * p + offset; }
    RectTransform::Rect ScreenRect() const;
};

vec2 ScreenSize(World& world);
// The frame of a root canvas: the whole screen at `pixelsPerUnit`.
Frame ScreenFrame(vec2 screen, float pixelsPerUnit);
// `rt` laid out inside `parent`; the local x/y scale of its transform scales around its pivot.
Frame ChildFrame(const Frame& parent, const RectTransform& rt);
// The frame of `o` in a walk down from a root canvas: the screen for the root canvas itself
// (`root` set), its own rect for an object with a RectTransform, else its parent's.
Frame WalkFrame(const SceneObject& o, const Frame& parent, const Canvas* root, vec2 screen);
// The frame the children of `t` lay out in: the screen for a root canvas, the object's own for
// one with a RectTransform, else its parent's.
Frame FrameOf(const Transform& t);
// A root canvas: no Canvas on any object above it.
bool IsRootCanvas(const Canvas& c);
// A canvas drawn in its own slot of the draw order: a root canvas, or a nested one that
// overrides sorting.
bool IsDrawRoot(const Canvas& c);
// True when `o` carries an enabled nested canvas that sorts on its own: a walk down its parent's
// tree leaves it (and its subtree) to its own slot.
bool SortsOnItsOwn(const SceneObject& o);
// Every live draw root of the world in draw order: by layer, then sortingOrder, then the order
// the world lists them (later over earlier). `out` is scratch kept by the caller, so a frame
// allocates nothing once it has grown.
void DrawRoots(World& world, std::vector<Canvas*>& out);
// The frame a draw root's own walk starts from: the screen for a root canvas, its parent's
// frame for a nested one (whose own rect the walk then lays out).
Frame DrawRootParentFrame(const Canvas& c);

// The enabled, live component of type T (or interface T) on the object, or nullptr.
template <class T>
T* Enabled(const SceneObject& o) {
    for (auto& c : o.components())
        if (c->alive() && c->enabled())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

}  // namespace ui_detail
