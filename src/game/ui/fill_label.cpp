// The bar labels.
#include "game/ui/fill_label.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "platform/ui/ui.h"

namespace {
// Appends `from` with each token written out; numbers are formatted without allocating.
void AppendFilled(std::string& out, std::string_view from, int n, int total, int percent) {
    // Once per frame the label compares its bar's fill with the last one shown and, when it
    // differs, rebuilds the text from Format. The scan goes left to right, replacing known tokens
    // and copying other characters singly, so an unknown token such as "{x}" stays in the text as
    // written.
    for (size_t at = 0; at < from.size();) {
        const std::string_view rest = from.substr(at);
        int value = 0;
        size_t token = 0;
        if (rest.starts_with("{n}"))
            value = n, token = 3;
        else if (rest.starts_with("{total}"))
            value = total, token = 7;
        else if (rest.starts_with("{percent}"))
            value = percent, token = 9;
        if (token) {
            // Large enough for any 32-bit int: the longest, -2147483648, takes 11 characters.
            char digits[16];
            const auto end = fmt::format_to(digits, "{}", value);
            out.append(digits, end);
            at += token;
        } else {
            out.push_back(from[at++]);
        }
    }
}
}  // namespace

std::string FillLabel::LabelFor(float fill) const {
    std::string s;
    WriteLabel(fill, s);
    return s;
}

void FillLabel::WriteLabel(float fill, std::string& out) const {
    // NaN would pass through clamp and has no valid rounding, so non-finite fills count as empty.
    fill = std::isfinite(fill) ? std::clamp(fill, 0.0f, 1.0f) : 0.0f;
    const int total = std::max(Total, 1);
    out.clear();
    // A fill of 0.68 with Total 10 gives n = 7 and percent = 68.
    AppendFilled(out, Format, static_cast<int>(std::lround(fill * total)), total,
                 static_cast<int>(std::lround(fill * 100)));
}

void FillLabel::Update() {
    const Image* bar = Bar.get();
    Text* text = GetComponent<Text>();
    if (!bar || !text) return;
    float fill = bar->fillAmount;
    if (const Slider* s = bar->GetComponent<Slider>()) fill *= s->normalizedValue();
    if (fill == shown_) return;
    // Starts at -1, which no ordinary fill equals, so the first frame writes the text.
    shown_ = fill;
    WriteLabel(fill, label_);
    // Close fills often round to the same label, 0.801 and 0.802 both to 80%, and then the text is
    // left alone.
    if (text->text != label_) text->text = label_;  // the text keeps its room too
}

void FillLabel::SetFormat(const std::string& format) {
    Format = format;
    shown_ = -1;  // rewrite the text on the next frame even if the fill stays
}
