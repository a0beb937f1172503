// The on-screen stick and buttons.
#include "platform/input/on_screen_controls.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/input/touch_controls.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

// Pointer positions become stick axes and button edges in the current TouchControls. Press and
// drag both pass through Follow, which hands a vector of at most unit length to Write; pointer-up
// and disabling share Recentre, which writes zero. The held_ flags pair each start with one end,
// so disabling an idle control writes nothing.
void OnScreenStick::Start() {
    if (knob) return;
    if (Transform* child = transform().GetChild(0))
        knob = Ref<RectTransform>(child->gameObject().GetComponent<RectTransform>());
}

float OnScreenStick::RadiusUnits() const {
    if (radius > 0) return radius;
    const RectTransform* rt = GetComponent<RectTransform>();
    return rt ? 0.5f * std::min(rt->sizeDelta.x, rt->sizeDelta.y) : 0.0f;
}

void OnScreenStick::Follow(vec2 screen) {
    const RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const Canvas* canvas = GetComponentInParent<Canvas>();
    const float perUnit = canvas ? canvas->scaleFactor() : 1.0f;
    const float pixels = RadiusUnits() * perUnit;
    // Written as a negated test so that a NaN radius is turned away along with zero, before the
    // division below.
    if (!(pixels > 0)) return;
    held_ = true;
    // Screen y runs down; the stick's up is positive.
    vec2 v = (screen - rt->ScreenRect().center()) / pixels;
    v.y = -v.y;
    const float len = glm::length(v);
    // With 100 pixels of throw, a pointer 150 right and 200 up gives (1.5, 2), length 2.5, scaled
    // to (0.6, 0.8).
    if (len > 1) v /= len;
    Write(v);
}

void OnScreenStick::Recentre() {
    if (!held_) return;
    held_ = false;
    Write(vec2(0));
}

void OnScreenStick::Write(vec2 v) {
    value_ = v;
    if (TouchControls* in = TouchControls::Current()) {
        in->SetAxis(horizontalAxis, v.x);
        in->SetAxis(verticalAxis, v.y);
    }
    // Units, not pixels: the canvas scale was already divided out.
    if (RectTransform* k = knob.get()) k->anchoredPosition = v * RadiusUnits();
}

void OnScreenButton::OnPointerDown(vec2) {
    if (held_) return;
    held_ = true;
    if (TouchControls* in = TouchControls::Current()) in->PressButton(button);
}

void OnScreenButton::Release() {
    if (!held_) return;
    held_ = false;
    if (TouchControls* in = TouchControls::Current()) in->ReleaseButton(button);
}
