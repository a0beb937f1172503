// The UI in the order it is drawn: what the renderer walks each frame to lay quads down, using
// the same layout, groups and scroll clipping that hit-testing uses.
#pragma once

#include <vector>

#include "platform/ui/rect_transform.h"

class Canvas;
class SceneObject;
class World;

class CanvasVisitor {
  public:
    virtual ~CanvasVisitor() = default;
    // An active object with a RectTransform: its rect on screen (pixels, origin top-left, y
    // down), the clip its scroll views leave it, the alpha of the groups over it, and screen
    // pixels per reference unit there (the canvas's scale times the scales of the rects above).
    virtual void Visit(const SceneObject& object, const RectTransform::Rect& rect,
                       const RectTransform::Rect& clip, float alpha, float pixelsPerUnit) = 0;
};

// Canvases that sort on their own (root canvases and nested ones that override sorting) by
// layer, then from the lowest sortingOrder up (later canvases over earlier ones among equals);
// within one, a parent before its children and earlier siblings before later ones: exactly the
// reverse of UiInput::HitTest, so what is seen on top is what takes the touch.
class CanvasWalk {
  public:
    void Run(World& world, CanvasVisitor& visitor);

  private:
    std::vector<Canvas*> canvases_;  // scratch, kept between frames
};
