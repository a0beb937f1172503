// The bar labels.
#include "game/ui/fill_label.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ui.h"

namespace {
void ReplaceAll(std::string& s, const std::string& token, const std::string& with) {
    for (size_t at = s.find(token); at != std::string::npos; at = s.find(token, at + with.size()))
        s.replace(at, token.size(), with);
}
}  // namespace

std::string FillLabel::LabelFor(float fill) const {
    fill = std::isfinite(fill) ? std::clamp(fill, 0.0f, 1.0f) : 0.0f;
    const int total = std::max(Total, 1);
    std::string s = Format;
    ReplaceAll(s, "{n}", std::to_string(static_cast<int>(std::lround(fill * total))));
    ReplaceAll(s, "{total}", std::to_string(total));
    ReplaceAll(s, "{percent}", std::to_string(static_cast<int>(std::lround(fill * 100))));
    return s;
}

void FillLabel::Update() {
    const Image* bar = Bar.get();
    Text* text = GetComponent<Text>();
    if (!bar || !text) return;
    float fill = bar->fillAmount;
    if (const Slider* s = bar->GetComponent<Slider>()) fill *= s->normalizedValue();
    if (fill == shown_) return;
    shown_ = fill;
    text->text = LabelFor(fill);
}

void FillLabel::SetFormat(const std::string& format) {
    Format = format;
    shown_ = -1;  // rewrite the text on the next frame even if the fill stays
}
