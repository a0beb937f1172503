// A level card that is still locked answers a tap anyway: it shakes, plays a short refusal and
// says which level opens it, so a player never wonders whether the tap was lost.
#pragma once

#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/sequence/sequence.h"
#include "platform/ui/ui_input.h"

class AudioSource;
class Text;

class LockedLevelCard : public Component, public IPointerHandler {
  public:
    Ref<Text> Message;       // shared label of the screen, shown for `MessageTime`
    std::string Hint;        // what the label says for this card
    AudioClipRef Sound;      // the refusal; may be none
    Ref<AudioSource> Audio;  // plays `Sound`; none: the card's own, if any
    float ShakeWidth = 24;   // reference units of the first swing [0..200]
    float ShakeTime = 0.4f;  // seconds of real time the shake lasts [0..5]
    float MessageTime = 2;   // seconds of real time the label stays [0..30]

    void OnPointerClick(vec2 screen) override;
    void Update() override;
    void OnDisable() override;

    // What a tap on a locked card does (the click handler calls it when the card's button is not
    // interactable).
    void Refuse();
    bool shaking() const { return shakeLeft_ > 0; }

  private:
    TimedSequence HideMessage(int ticket);
    void EndShake();

    float shakeLeft_ = 0;
    float restX_ = 0;  // where the card stands when it is not shaking
    // The newest refusal owns the shared label; an older card's timer leaves it alone.
    static inline int messageTicket_ = 0;
};
