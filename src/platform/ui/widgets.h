// The small widgets: images, text labels, sliders and scroll bars. They hold what is drawn and
// read; the renderer draws them and UiInput hit-tests images.
#pragma once

#include <string>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/ui/ui_input.h"

class Image : public Component {
  public:
    std::string sprite;  // sprite asset name; empty draws a plain rectangle of `color`
    Color color;
    float fillAmount = 1;       // share of the image drawn, left to right [0..1]
    bool raycastTarget = true;  // takes touches (and blocks them from what is below)

    void SetFillAmount(float value);
    void SetColor(Color value) { color = value; }
};

// Where a text's lines sit inside its rect.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// UTF-8 text, broken into lines at "\n" and wherever a word would leave the rect's width.
class Text : public Component {
  public:
    std::string text;
    Color color;
    int fontSize = 32;  // reference units [> 0]
    TextAnchor alignment = TextAnchor::MiddleCenter;

    void SetText(std::string value) { text = std::move(value); }
};

// A bar the finger drags: a press or drag sets the value from where it is along the rect, left
// to right, while interactable.
class Slider : public Component, public IPointerHandler {
  public:
    float value = 0, minValue = 0, maxValue = 1;
    bool interactable = true;

    void OnPointerDown(vec2 screen) override { SetFromScreen(screen); }
    void OnPointerDrag(vec2 screen) override { SetFromScreen(screen); }
    void SetFromScreen(vec2 screen);

    // Clamped to minValue..maxValue.
    void SetValue(float v);
    // value as 0..1 of the range; 0 for an empty range.
    float normalizedValue() const;
};

class Scrollbar : public Component {
  public:
    float value = 0;    // scroll position [0..1]
    float size = 0.2f;  // share of the track the handle covers [0..1]

    // Clamped to 0..1.
    void SetValue(float v);
};
