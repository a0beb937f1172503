// A label that reads a bar: the HUD's bars say what they count ("Buildings 7/10", "Brakka 80%").
// It follows the bar's fill (times a slider's share, when the bar is one), so nothing that fills
// the bar has to know the label is there.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Image;
class Text;

class FillLabel : public Component {
  public:
    Ref<Image> Bar;
    // "{n}" becomes the fill times Total, rounded; "{total}" the Total; "{percent}" the fill in
    // percent.
    std::string Format = "{percent}%";
    int Total = 100;  // [> 0]

    void Update() override;
    // A level names its own opponent on the shared bar ("Lizard {percent}%").
    void SetFormat(const std::string& format);
    // The label for a fill, as Update writes it.
    std::string LabelFor(float fill) const;
    // The same into `out` (its room kept): a bar that moves every frame allocates nothing.
    void WriteLabel(float fill, std::string& out) const;

  private:
    float shown_ = -1;
    std::string label_;  // the last label written, kept for its room
};
