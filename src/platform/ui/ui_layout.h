// Layout frames shared by the UI's own files (not part of the public header).
#pragma once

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

// The enabled, live component of type T (or interface T) on the object, or nullptr.
template <class T>
T* Enabled(const SceneObject& o) {
    for (auto& c : o.components())
        if (c->alive() && c->enabled())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

}  // namespace ui_detail
