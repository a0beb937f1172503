// The struggle: the ape leans on a cracking surface while a bar drains; each press of the struggle
// button pushes the bar back up. A full bar wins (the success cutscene plays), an empty one fails.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/sequence/sequence.h"

class Image;
class TimelineController;

class Level11Handler : public Component {
  public:
    MaterialRef CrackMaterial;        // the surface's material asset, shared by its renderers
    std::string TextureCrack;         // content path of the cracked look
    std::string TextureWithoutCrack;  // content path of the whole look
    Ref<Image> FilligBar;             // the struggle bar, fill 0..1
    Ref<TimelineController> timelineControler;  // the cutscene played on success
    bool pushing = false;                       // the struggle has been won

    // Fill lost per tick and gained per press; ticks come every `kTickSeconds`.
    static constexpr float kDrain = 0.02f;
    static constexpr float kPush = 0.035f;
    static constexpr float kFirstTickSeconds = 0.5f;
    static constexpr float kTickSeconds = 0.2f;

    void Start() override;

    void StartPushingBar();
    void BarDecreasing();
    void IncreasingBarButton();
    void CrackTexture();

    // True once an empty bar has lost the level: the failure is reported once, and presses no
    // longer count (the failed panel is up).
    bool failed() const { return failed_; }

  private:
    TimedSequence PushingBar();
    void SetCrackTexture(const std::string& texture);
    float AddFill(float delta);

    bool failed_ = false;
};

void RegisterStruggleTypes(class Registry& r);
