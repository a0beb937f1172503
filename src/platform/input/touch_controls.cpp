// The touch-controls layer: sources write at any time, the input phase shows one edge per button
// per frame, so a tap that starts and ends between two frames still reads as pressed for a frame.
#include "platform/input/touch_controls.h"

#include "platform/input/input_recording.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// More edges than this waiting on one button means a source is hammering it; whole taps are
// dropped from the queue so it cannot trail behind the player by more than a few frames.
constexpr int kMaxQueuedEdges = 8;

bool SameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

float MoveTowards(float from, float to, float step) {
    if (std::fabs(to - from) <= step) return to;
    return from + (to > from ? step : -step);
}

}  // namespace

TouchControls::TouchControls() {
    // The game's names exist from the start, so writing them never allocates in a frame.
    for (auto n : kAxes) axes_.push_back({std::string(n)});
    for (auto n : kButtons) buttons_.push_back({std::string(n)});
    SetKeyBindings(kDesktopKeys);
}

TouchControls* TouchControls::Current() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSystem<TouchControls>() : nullptr;
}

const TouchControls::Axis* TouchControls::FindAxis(std::string_view name) const {
    for (auto& a : axes_)
        if (a.name == name) return &a;
    return nullptr;
}

const TouchControls::Button* TouchControls::FindButton(std::string_view name) const {
    for (auto& b : buttons_)
        if (b.name == name) return &b;
    return nullptr;
}

TouchControls::Axis& TouchControls::AxisNamed(std::string_view name) {
    if (auto* a = FindAxis(name)) return const_cast<Axis&>(*a);
    return axes_.emplace_back(Axis{std::string(name)});
}

TouchControls::Button& TouchControls::ButtonNamed(std::string_view name) {
    if (auto* b = FindButton(name)) return const_cast<Button&>(*b);
    return buttons_.emplace_back(Button{std::string(name)});
}

float TouchControls::GetAxisRaw(std::string_view name) const {
    const Axis* a = FindAxis(name);
    return a ? a->raw : 0;
}

float TouchControls::GetAxis(std::string_view name) const {
    const Axis* a = FindAxis(name);
    return a ? a->smoothed : 0;
}

bool TouchControls::GetButton(std::string_view name) const {
    const Button* b = FindButton(name);
    return b && b->held;
}

bool TouchControls::GetButtonDown(std::string_view name) const {
    const Button* b = FindButton(name);
    return b && b->down;
}

bool TouchControls::GetButtonUp(std::string_view name) const {
    const Button* b = FindButton(name);
    return b && b->up;
}

void TouchControls::SetAxis(std::string_view name, float value) {
    if (InputTap::active)
        InputTap::active->Note({InputEvent::Kind::Axis, std::string(name), value});
    // NaN from a broken source reads as the stick at rest rather than poisoning the smoothing.
    AxisNamed(name).source = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
}

void TouchControls::AddAxisDelta(std::string_view name, float delta) {
    if (InputTap::active)
        InputTap::active->Note({InputEvent::Kind::AxisDelta, std::string(name), delta});
    if (!std::isnan(delta)) AxisNamed(name).delta += delta;
}

void TouchControls::SetAxisSensitivity(std::string_view name, float perSecond) {
    AxisNamed(name).sensitivity = std::max(perSecond, 0.0f);
}

void TouchControls::PressButton(std::string_view name) {
    if (InputTap::active) InputTap::active->Note({InputEvent::Kind::Press, std::string(name)});
    Button& b = ButtonNamed(name);
    if (b.sourceHeld) return;
    b.sourceHeld = true;
    if (++b.queued > kMaxQueuedEdges) b.queued -= 2;
}

void TouchControls::ReleaseButton(std::string_view name) {
    if (InputTap::active) InputTap::active->Note({InputEvent::Kind::Release, std::string(name)});
    Button& b = ButtonNamed(name);
    if (!b.sourceHeld) return;
    b.sourceHeld = false;
    if (++b.queued > kMaxQueuedEdges) b.queued -= 2;
}

void TouchControls::SampleInput() {
    World* w = World::CurrentOrNull();
    const float dt = w ? w->clock().unscaledDeltaTime : 0.0f;
    for (auto& a : axes_) {
        a.raw = std::clamp(a.source + a.delta, -1.0f, 1.0f);
        a.delta = 0;
        const float rate = a.sensitivity < 0 ? defaultAxisSensitivity : a.sensitivity;
        if (rate <= 0) {
            a.smoothed = a.raw;
            continue;
        }
        if ((a.raw > 0 && a.smoothed < 0) || (a.raw < 0 && a.smoothed > 0)) a.smoothed = 0;
        a.smoothed = MoveTowards(a.smoothed, a.raw, rate * dt);
    }
    // One edge per button per frame: the queue alternates from the shown state, so taking one
    // edge flips it.
    for (auto& b : buttons_) {
        b.down = b.up = false;
        if (b.queued == 0) continue;
        --b.queued;
        b.held = !b.held;
        b.down = b.held;
        b.up = !b.held;
    }
}

void TouchControls::ApplicationPause(bool paused) {
    if (!paused) return;
    for (auto& k : keys_)
        if (k.held) KeyUp(k.key);
}

void TouchControls::ApplyKeys(const std::string& control, bool isAxis) {
    float sum = 0;
    bool any = false;
    for (auto& k : keys_)
        if (k.held && k.control == control) {
            sum += k.axisValue;
            any = true;
        }
    if (isAxis)
        SetAxis(control, sum);
    else if (any)
        PressButton(control);
    else
        ReleaseButton(control);
}

bool TouchControls::KeyDown(std::string_view keyName) {
    bool bound = false;
    // One key may drive several controls; every binding of it goes down.
    for (auto& k : keys_)
        if (SameKey(k.key, keyName)) {
            bound = true;
            if (k.held) continue;
            k.held = true;
            ApplyKeys(k.control, k.axisValue != 0);
        }
    return bound;
}

bool TouchControls::KeyUp(std::string_view keyName) {
    bool bound = false;
    for (auto& k : keys_)
        if (SameKey(k.key, keyName)) {
            bound = true;
            if (!k.held) continue;
            k.held = false;
            ApplyKeys(k.control, k.axisValue != 0);
        }
    return bound;
}

bool TouchControls::KeyHeld(std::string_view keyName) const {
    for (const auto& k : keys_)
        if (k.held && SameKey(k.key, keyName)) return true;
    return false;
}

void TouchControls::MouseDrag(vec2 pixels) {
    AddAxisDelta("Mouse X", pixels.x * mouseAxisPerPixel);
    AddAxisDelta("Mouse Y", -pixels.y * mouseAxisPerPixel);
}

void TouchControls::SetKeyBindings(std::span<const KeyBinding> bindings) {
    for (auto& k : keys_)
        if (k.held) KeyUp(k.key);
    keys_.clear();
    for (auto& b : bindings)
        keys_.push_back({std::string(b.key), std::string(b.control), b.axisValue});
}
