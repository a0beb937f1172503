// Where a UI object sits inside its parent's rectangle: anchors, pivot, offset and size, as the
// usual canvas lays them out, turned into a pixel rectangle on screen.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

// Layout values are in reference units of the canvas and follow the usual canvas convention:
// anchor and pivot (0, 0) are the parent's bottom-left corner, (1, 1) its top-right, and +y of
// `anchoredPosition` is up. ScreenRect turns them into pixels with the origin top-left and y down,
// the coordinates of mouse and touch. The transform's local x/y scale scales the rectangle (and
// its children) around the pivot; rotation and z are ignored.
class RectTransform : public Component {
  public:
    vec2 anchorMin{0.5f};      // fraction of the parent rect, per axis
    vec2 anchorMax{0.5f};      // equal to anchorMin: fixed size; apart: stretches with the parent
    vec2 pivot{0.5f};          // fraction of the own rect that anchoredPosition places
    vec2 anchoredPosition{0};  // reference units from the anchors' reference point to the pivot
    vec2 sizeDelta{100, 100};  // reference units added to the span between the anchors

    struct Rect {
        vec2 min{0}, max{0};
        vec2 center() const { return (min + max) * 0.5f; }
        vec2 size() const { return max - min; }
        // Half-open, so neighbouring rects never both contain the edge between them.
        bool Contains(vec2 p) const {
            return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
        }
    };

    // Pixels, origin top-left, y down, scaled by the canvas the object is under; relative to the
    // whole screen for an object under no canvas.
    Rect ScreenRect() const;
};
