// A scroll view: its own rect is the window, `content` the larger rect that slides behind it,
// positioned from the scroll bars' values after every Update. UiInput drags it from a press on
// any raycast target inside it (an Image on the view itself makes all of it draggable); touches
// on content outside the view's rect are clipped away.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

class RectTransform;
class Scrollbar;

class ScrollRect : public Component {
  public:
    Ref<RectTransform> content;
    Ref<Scrollbar> horizontalScrollbar;  // 0: content's left edge at the view's left, 1: right
    Ref<Scrollbar> verticalScrollbar;    // 0: content's bottom at the view's bottom, 1: top
    bool horizontal = true, vertical = false;

    // Moves the content to where the scroll bars say (only along an axis where the content is
    // larger than the view). Runs after every Update, so a value set there shows the same frame.
    void LateUpdate() override;
    void UpdateContent();

    // The scroll bar value a drag of `pixels` (screen pixels, x right and y down) moves by on
    // `axis` (0 x, 1 y); 0 when the content fits the view.
    float DragToValue(int axis, float pixels) const;
};
