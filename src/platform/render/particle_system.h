// A particle effect on a scene object (dust, splashes, a purchase poof). It keeps the play state
// scene scripting drives; the renderer draws its particles while it plays.
#pragma once

#include "platform/core/component.h"

class ParticleSystem : public Component {
  public:
    bool playOnAwake = true;  // starts whenever the component is enabled
    float duration = 5;       // seconds of scaled time one run lasts [>= 0]
    bool loop = false;        // runs start over until stopped

    // Starts a run from the beginning (a run in progress starts over).
    void Play();
    // Ends the run at once.
    void Stop();

    bool isPlaying() const { return playing_; }
    // Seconds of scaled time into the current run; 0 when stopped.
    float time() const { return playing_ ? elapsed_ : 0; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    bool playing_ = false;
    float elapsed_ = 0;
};
