// Pointer events: a queue filled by devices and scripts, turned into presses, scrolls, releases
// and clicks in the world's input phase.
#include "platform/ui/ui_input.h"

#include "platform/input/input_recording.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"

using ui_detail::Enabled;
using ui_detail::Frame;
using Rect = RectTransform::Rect;

namespace {

// Collects pointer events in a queue and works through them in SampleInput, where a press runs
// from Down through any moves to EndPress. Down looks for the object under the pointer, in the UI
// first and then in the scene, and stores the receiver and any surrounding ScrollRect as Refs.
// Moves feed the handlers and the scrollbars, and the release decides whether the press counts as
// a click. The press state is shared by all events, so one press is followed at a time.
bool IsTarget(const SceneObject& o) {
    for (auto& c : o.components()) {
        if (!c->alive() || !c->enabled()) continue;
        if (auto* img = dynamic_cast<const Image*>(c.get()); img && img->raycastTarget) return true;
        if (dynamic_cast<const Button*>(c.get())) return true;
    }
    return false;
}

bool HasHandler(const SceneObject& o) {
    return Enabled<Button>(o) || Enabled<IPointerHandler>(o);
}

// The object that takes pointer events for a hit: the hit object or its nearest parent with a
// Button or a handler.
SceneObject* ReceiverOf(SceneObject* hit) {
    // The walk starts at the hit object itself, so an Image with no handler inside a Button leads
    // to the Button. A null hit gives null.
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (HasHandler(t->gameObject())) return &t->gameObject();
    return nullptr;
}

// Searched apart from the receiver, because one press can have both: a Button inside a scrolling
// list gets the events while the list may scroll.
ScrollRect* ScrollOf(SceneObject* hit) {
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (auto* s = Enabled<ScrollRect>(t->gameObject())) return s;
    return nullptr;
}

template <class F>
void Deliver(SceneObject* o, F&& f) {
    // Callers may pass null when nothing was hit.
    if (!o) return;
    // Collected first: a handler may add or remove components of its object.
    IPointerHandler* handlers[8];
    // The array holds eight handlers; the bound in the loop keeps further ones from being written
    // past its end.
    size_t n = 0;
    for (auto& c : o->components())
        if (c->alive() && c->enabled())
            if (auto* h = dynamic_cast<IPointerHandler*>(c.get()); h && n < std::size(handlers))
                handlers[n++] = h;
    for (size_t i = 0; i < n; ++i) f(*handlers[i]);
}

// The maximum is kept from falling below the minimum, so rectangles that do not meet give an empty
// one and not an inverted one: x ranges 0 to 10 and 20 to 30 give 20 to 20.
Rect Intersect(const Rect& a, const Rect& b) {
    return {glm::max(a.min, b.min), glm::max(glm::max(a.min, b.min), glm::min(a.max, b.max))};
}

struct HitWalk {
    vec2 point;
    vec2 screen;

    // Later children draw over earlier ones and over their parent, so they are tried first.
    SceneObject* Visit(const Transform& t, const Frame& parent, GroupState inherited,
                       const Rect& clip, const Canvas* root) const {
        SceneObject& o = t.gameObject();
        if (!o.activeInHierarchy()) return nullptr;
        const GroupState g = ApplyGroups(o, inherited);
        const RectTransform* rt = o.GetComponent<RectTransform>();
        const Frame f = ui_detail::WalkFrame(o, parent, root, screen);
        const Rect r = f.ScreenRect();
        // A ScrollRect narrows the clip for its children, so content scrolled out of view cannot
        // be hit. Its own rectangle is still tested against the outer clip below.
        const Rect inner = rt && Enabled<ScrollRect>(o) ? Intersect(clip, r) : clip;
        // Without a ScrollRect, inner is just the clip passed down, so children that stick out of
        // their parent can still be hit.
        if (inner.Contains(point)) {
            const auto& kids = t.children();
            // The test comes before the decrement, so three children give 2, 1, 0 and an empty
            // list gives no pass, without the unsigned index wrapping.
            for (size_t i = kids.size(); i-- > 0;)
                if (!ui_detail::SortsOnItsOwn(kids[i]->gameObject()))
                    if (SceneObject* hit = Visit(*kids[i], f, g, inner, nullptr)) return hit;
        }
        // The object itself is tried after its children, since they lie on top of it.
        if (rt && g.blocksRaycasts && clip.Contains(point) && r.Contains(point) && IsTarget(o))
            return &o;
        return nullptr;
    }
};

}  // namespace

UiInput::UiInput() : world_(World::CurrentOrNull()) {}

UiInput* UiInput::Current() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSystem<UiInput>() : nullptr;
}

void UiInput::PointerDown(vec2 screen) {
    Queue(Kind::Down, screen);
}
void UiInput::PointerMove(vec2 screen) {
    Queue(Kind::Move, screen);
}
void UiInput::PointerUp(vec2 screen) {
    Queue(Kind::Up, screen);
}

void UiInput::Queue(Kind kind, vec2 screen) {
    // Stopped before both the recording and the queue, so neither holds a NaN or an infinity that
    // would spoil the drag arithmetic.
    if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) {
        Log::Warn("UI pointer event at ({}, {}) ignored: not a screen position", screen.x,
                  screen.y);
        return;
    }
    // Noted when queued, not when handled. Events that handlers queue during SampleInput are
    // muted, as a replay produces them again.
    if (InputTap::active && !InputTap::muted) {
        using K = InputEvent::Kind;
        InputTap::active->Note({kind == Kind::Down   ? K::PointerDown
                                : kind == Kind::Move ? K::PointerMove
                                                     : K::PointerUp,
                                {},
                                0,
                                screen});
    }
    queue_.push_back({kind, screen});
}

SceneObject* UiInput::HitTest(vec2 screen) const {
    World* w = world_ ? world_ : World::CurrentOrNull();
    if (!w) return nullptr;
    ui_detail::DrawRoots(*w, canvases_);
    const vec2 size = ui_detail::ScreenSize(*w);
    const HitWalk walk{screen, size};
    // Nothing is clipped until the walk meets a ScrollRect.
    const Rect everywhere{vec2(-INFINITY), vec2(INFINITY)};
    for (size_t i = canvases_.size(); i-- > 0;) {
        Canvas* c = canvases_[i];
        SceneObject& o = c->gameObject();
        if (!o.activeInHierarchy()) continue;
        // The canvas may sit below another object, so the walk begins with the group state
        // inherited from its parent.
        const Transform* parent = c->transform().parent();
        const GroupState above = parent ? GroupStateOf(parent->gameObject()) : GroupState{};
        const bool root = ui_detail::IsRootCanvas(*c);
        if (SceneObject* hit = walk.Visit(c->transform(), ui_detail::DrawRootParentFrame(*c), above,
                                          everywhere, root ? c : nullptr))
            return hit;
        // An open panel (or anything above) takes the touch even where it has no target, so
        // what lies behind it cannot be pressed.
        if (TakesAllTouches(c->layer) && ApplyGroups(o, above).blocksRaycasts) return &o;
    }
    return nullptr;
}

SceneObject* UiInput::ReceiverAt(vec2 screen) const {
    // A UI hit settles the matter even if nothing there takes events: the result is then null and
    // the scene behind is not asked.
    if (SceneObject* hit = HitTest(screen)) return ReceiverOf(hit);
    World* w = world_ ? world_ : World::CurrentOrNull();
    IScenePointer* scene = w ? w->GetSystem<IScenePointer>() : nullptr;
    return scene ? ReceiverOf(scene->ObjectUnder(screen)) : nullptr;
}

void UiInput::SampleInput() {
    if (World* w = World::CurrentOrNull()) world_ = w;
    // What the handlers write into the touch controls follows from the pointer events, which are
    // recorded: a replay makes them again.
    InputTap::Mute mute;
    // Events that handlers queue while these run wait for the next input phase.
    processing_.swap(queue_);
    // Runs in order of arrival. Handlers that queue events add to queue_, so this loop's vector
    // does not change under it.
    for (const Event& e : processing_) {
        switch (e.kind) {
            case Kind::Down:
                Down(e.position);
                break;
            case Kind::Move:
                Move(e.position);
                break;
            case Kind::Up:
                Up(e.position);
                break;
        }
    }
    // The next swap hands this vector to queue_, so events left in it would run again.
    processing_.clear();
}

void UiInput::Down(vec2 p) {
    // A press with no release before it (a lost touch) ends without a click.
    if (held_) EndPress(position_, false);
    held_ = true;
    position_ = pressPosition_ = p;
    scrolling_ = false;
    SceneObject* hit = HitTest(p);
    // The hit is kept beside the receiver because the ScrollRect search starts from the hit. With
    // no UI hit, ReceiverAt goes on to the scene.
    SceneObject* receiver = hit ? ReceiverOf(hit) : ReceiverAt(p);
    pressed_ = Ref<SceneObject>(receiver);
    ScrollRect* scroll = ScrollOf(hit);
    scroll_ = Ref<ScrollRect>(scroll);
    if (scroll) {
        const Scrollbar* bars[2] = {scroll->horizontalScrollbar.get(),
                                    scroll->verticalScrollbar.get()};
        // Remembers both bars as they were at the press, for Drag to add the whole movement to; a
        // missing bar counts as 0.
        for (int axis = 0; axis < 2; ++axis)
            scrollStart_[axis] = bars[axis] ? bars[axis]->value : 0;
    }
    Deliver(receiver, [p](IPointerHandler& h) { h.OnPointerDown(p); });
}

void UiInput::Move(vec2 p) {
    position_ = p;
    if (held_) Drag(p);
}

void UiInput::Drag(vec2 p) {
    if (ScrollRect* s = scroll_.get()) {
        // Once on, scrolling stays on until the press ends, even if the pointer comes back. With a
        // threshold of 10, a move of (6, 8) has length 10 and starts it.
        if (!scrolling_ && glm::length(p - pressPosition_) >= dragThreshold) scrolling_ = true;
        if (scrolling_) {
            // Measured from the press and not from the last event, so moving back to the press
            // point restores the starting values.
            const vec2 moved = p - pressPosition_;
            Scrollbar* bars[2] = {s->horizontal ? s->horizontalScrollbar.get() : nullptr,
                                  s->vertical ? s->verticalScrollbar.get() : nullptr};
            for (int axis = 0; axis < 2; ++axis)
                if (bars[axis])
                    bars[axis]->SetValue(scrollStart_[axis] + s->DragToValue(axis, moved[axis]));
        }
    }
    // Handlers get each drag, also below the threshold and while the list scrolls.
    Deliver(pressed_.get(), [p](IPointerHandler& h) { h.OnPointerDrag(p); });
}

void UiInput::Up(vec2 p) {
    // A release without a press just updates the position.
    if (!held_) {
        position_ = p;
        return;
    }
    // The last stretch counts as a drag first, so it can still pass the threshold and rule out the
    // click.
    if (p != position_) Move(p);
    EndPress(p, true);
}

void UiInput::EndPress(vec2 p, bool mayClick) {
    held_ = false;
    SceneObject* pressed = pressed_.get();
    // Decided before the state is reset and before any handler runs, so OnPointerUp cannot change
    // the outcome by moving or hiding things. The release must find the same receiver as the
    // press.
    const bool click = mayClick && !scrolling_ && pressed && pressed->activeInHierarchy() &&
                       ReceiverAt(p) == pressed;
    pressed_.reset();
    scroll_.reset();
    scrolling_ = false;
    if (!pressed) return;
    // A handler may destroy the object, so this Ref is asked again after OnPointerUp and after the
    // button's click.
    Ref<SceneObject> keep(pressed);
    Deliver(pressed, [p](IPointerHandler& h) { h.OnPointerUp(p); });
    if (!click || !keep) return;
    if (Button* b = Enabled<Button>(*pressed)) b->Click();
    if (keep) Deliver(pressed, [p](IPointerHandler& h) { h.OnPointerClick(p); });
}

// Returns false and leaves out untouched when the object has no RectTransform.
bool ScreenCenterOf(const SceneObject& o, vec2& out) {
    const RectTransform* rt = o.GetComponent<RectTransform>();
    if (!rt) return false;
    out = rt->ScreenRect().center();
    return true;
}
