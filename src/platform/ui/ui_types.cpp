// UI types for scene data: fields by their scene-data names, and the operations buttons and
// scene events call. Values with a range are checked where they are read, so a bad one is a
// located load error rather than a widget that misbehaves later.
#include "platform/ui/ui_types.h"

#include <cmath>
#include <string>

#include "platform/reflect/registry.h"
#include "platform/ui/ui.h"

namespace {

// A field whose value must pass `ok`; `rule` says what it must be ("between 0 and 1").
template <class T, class F, class C>
void Checked(Registry::Builder<T>& b, std::string name, F C::*member, bool (*ok)(const F&),
             const char* rule) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member, ok, rule](void* self, const Json& j, LoadContext& ctx) {
        T* t = reflect_detail::FieldSelf<T>(self);
        F v = t->*member;
        const size_t before = ctx.errors.size();
        Codec<F>::Read(v, j, ctx);
        if (ctx.errors.size() != before) return;
        if (!ok(v)) return ctx.Error("expected " + std::string(rule) + ", got " + j.dump());
        t->*member = v;
    };
    b.info().fields.push_back(std::move(f));
}

bool Unit(const float& v) {
    return v >= 0 && v <= 1;
}
bool Positive(const int& v) {
    return v > 0;
}
bool PositiveSize(const vec2& v) {
    return v.x > 0 && v.y > 0 && std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

void RegisterUiTypes(Registry& r) {
    r.Component<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);

    auto canvas = r.Component<Canvas>("Canvas");
    Checked(canvas, "referenceResolution", &Canvas::referenceResolution, PositiveSize,
            "a width and height above 0");
    Checked(canvas, "matchWidthOrHeight", &Canvas::matchWidthOrHeight, Unit,
            "a number from 0 to 1");
    canvas.Field("sortingOrder", &Canvas::sortingOrder);

    auto group = r.Component<CanvasGroup>("CanvasGroup");
    Checked(group, "alpha", &CanvasGroup::alpha, Unit, "a number from 0 to 1");
    group.Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
        .Operation("SetAlpha", &CanvasGroup::SetAlpha)
        .Operation("SetInteractable", &CanvasGroup::SetInteractable)
        .Operation("SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts);

    auto image = r.Component<Image>("Image");
    image.Field("sprite", &Image::sprite).Field("color", &Image::color);
    Checked(image, "fillAmount", &Image::fillAmount, Unit, "a number from 0 to 1");
    image.Field("raycastTarget", &Image::raycastTarget)
        .Operation("SetFillAmount", &Image::SetFillAmount);

    auto text = r.Component<Text>("Text");
    text.Field("text", &Text::text).Field("color", &Text::color);
    Checked(text, "fontSize", &Text::fontSize, Positive, "a whole number above 0");
    text.Operation("SetText", &Text::SetText);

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
    Checked(bar, "value", &Scrollbar::value, Unit, "a number from 0 to 1");
    Checked(bar, "size", &Scrollbar::size, Unit, "a number from 0 to 1");
    bar.Operation("SetValue", &Scrollbar::SetValue);

    r.Component<ScrollRect>("ScrollRect")
        .Field("content", &ScrollRect::content)
        .Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
        .Field("verticalScrollbar", &ScrollRect::verticalScrollbar)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical);
}
