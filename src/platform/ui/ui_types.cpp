// UI types for scene data: fields by their scene-data names, and the operations buttons and
// scene events call. Values with a range are checked where they are read, so a bad one is a
// located load error rather than a widget that misbehaves later.
#include "platform/ui/ui_types.h"

#include <cmath>
#include <string>

#include "platform/reflect/registry.h"
#include "platform/ui/ui.h"

namespace {

// Both ends pass; a NaN fails the first comparison and so is refused.
bool Unit(const float& v) {
    return v >= 0 && v <= 1;
}
bool Positive(const int& v) {
    return v > 0;
}
// The comparisons with 0 already refuse NaN; isfinite is there for infinity, which would pass
// them.
bool PositiveSize(const vec2& v) {
    return v.x > 0 && v.y > 0 && std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

// Each string is the name scene data uses for a member, so changing a string stops existing scenes
// from matching it. A check guards its field as data is read; an operation calls the setter
// instead, which has to keep the range itself.
void RegisterUiTypes(Registry& r) {
    r.Component<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);

    // These numbers are written by hand and have to agree with the UiLayer enumerators. Canvases
    // sort by layer before sortingOrder, so a wrong number moves a canvas past others whatever its
    // sortingOrder.
    r.Enum<UiLayer>("UiLayer", {{"WorldSpace", 0},
                                {"Hud", 1},
                                {"Environment", 2},
                                {"Panels", 3},
                                {"Modal", 4},
                                {"FullScreenAd", 5},
                                {"Loading", 6},
                                {"Fader", 7}});
    auto canvas = r.Component<Canvas>("Canvas");
    canvas.Field("referenceResolution", &Canvas::referenceResolution, PositiveSize,
                 "a width and height above 0");
    canvas.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, Unit, "a number from 0 to 1");
    canvas.Field("layer", &Canvas::layer).Field("sortingOrder", &Canvas::sortingOrder);
    // Matters for a nested canvas, which then takes its own slot in the draw order; a root canvas
    // has one either way.
    canvas.Field("overrideSorting", &Canvas::overrideSorting);

    auto group = r.Component<CanvasGroup>("CanvasGroup");
    group.Field("alpha", &CanvasGroup::alpha, Unit, "a number from 0 to 1");
    group.Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
        .Operation("SetAlpha", &CanvasGroup::SetAlpha)
        .Operation("SetInteractable", &CanvasGroup::SetInteractable)
        .Operation("SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts);

    auto image = r.Component<Image>("Image");
    image.Field("sprite", &Image::sprite).Field("color", &Image::color);
    // Loading refuses 1.5, while SetFillAmount(1.5) stores 1.
    image.Field("fillAmount", &Image::fillAmount, Unit, "a number from 0 to 1");
    image.Field("raycastTarget", &Image::raycastTarget)
        .Operation("SetFillAmount", &Image::SetFillAmount);

    // Follows the declaration order of TextAnchor, which counts from 0 as row * 3 + column:
    // MiddleRight is 1 * 3 + 2 = 5. An enumerator inserted in the middle shifts the later numbers.
    r.Enum<TextAnchor>("TextAnchor", {{"UpperLeft", 0},
                                      {"UpperCenter", 1},
                                      {"UpperRight", 2},
                                      {"MiddleLeft", 3},
                                      {"MiddleCenter", 4},
                                      {"MiddleRight", 5},
                                      {"LowerLeft", 6},
                                      {"LowerCenter", 7},
                                      {"LowerRight", 8}});
    auto text = r.Component<Text>("Text");
    text.Field("text", &Text::text).Field("color", &Text::color);
    text.Field("alignment", &Text::alignment);
    text.Field("fontSize", &Text::fontSize, Positive, "a whole number above 0");
    text.Operation("SetText", &Text::SetText);

    // The value has no check here because its limits are two other fields. With limits 0 and 10, a
    // value of 15 loads as 15; normalizedValue still gives 1, and SetValue clamps what it stores.
    r.Component<Slider>("Slider")
        .Field("value", &Slider::value)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("interactable", &Slider::interactable)
        .Operation("SetValue", &Slider::SetValue);

    r.Component<Button>("Button")
        .Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick)
        .Operation("Click", &Button::Click)
        .Operation("SetInteractable", &Button::SetInteractable);

    auto bar = r.Component<Scrollbar>("Scrollbar");
    bar.Field("value", &Scrollbar::value, Unit, "a number from 0 to 1");
    bar.Field("size", &Scrollbar::size, Unit, "a number from 0 to 1");
    // Clamps to the same 0..1 that the check on value demands.
    bar.Operation("SetValue", &Scrollbar::SetValue);

    r.Component<ScrollRect>("ScrollRect")
        .Field("content", &ScrollRect::content)
        .Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
        .Field("verticalScrollbar", &ScrollRect::verticalScrollbar)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical);
}
