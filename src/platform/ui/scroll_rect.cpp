// The scroll view: content placed from the scroll bars, and drags turned into scroll bar values.
#include "platform/ui/scroll_rect.h"

#include <cmath>

#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"

namespace {
// Pixels the content overhangs the view along `axis`; 0 or less when it fits.
float Overhang(const ScrollRect& s, int axis) {
    const RectTransform* content = s.content.get();
    const RectTransform* view = s.GetComponent<RectTransform>();
    if (!content || !view) return 0;
    return content->ScreenRect().size()[axis] - view->ScreenRect().size()[axis];
}
}  // namespace

float ScrollRect::DragToValue(int axis, float pixels) const {
    const float range = Overhang(*this, axis);
    if (!(range > 1e-3f)) return 0;
    // Content follows the finger: dragging right reveals the left (value falls); on screen y grows
    // downward, and dragging down reveals the top (value rises).
    return axis == 0 ? -pixels / range : pixels / range;
}

void ScrollRect::LateUpdate() {
    UpdateContent();
}

void ScrollRect::UpdateContent() {
    RectTransform* c = content.get();
    const RectTransform* self = GetComponent<RectTransform>();
    if (!c || !self || !c->transform().parent()) return;
    const RectTransform::Rect view = self->ScreenRect();
    const ui_detail::Frame parent = ui_detail::FrameOf(*c->transform().parent());
    for (int axis = 0; axis < 2; ++axis) {
        const Scrollbar* bar = axis == 0 ? horizontalScrollbar.get() : verticalScrollbar.get();
        if (!bar || !(axis == 0 ? horizontal : vertical)) continue;
        const RectTransform::Rect rect = c->ScreenRect();
        const float range = rect.size()[axis] - view.size()[axis];
        const float perUnit = parent.scale[axis];  // pixels per unit of anchoredPosition
        if (!(range > 1e-3f) || std::abs(perUnit) < 1e-6f) continue;
        // Value 0 lines up the left (bottom) edges, 1 the right (top) ones; screen y is down.
        const float v = bar->value;
        const float wantMin = axis == 0 ? view.min.x - v * range : view.min.y - (1 - v) * range;
        c->anchoredPosition[axis] += (wantMin - rect.min[axis]) / perUnit;
    }
}
