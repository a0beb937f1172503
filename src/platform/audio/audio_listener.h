// The ears of the game: the process-wide listener volume (the menu's sound switch) and the
// component whose position placed sounds are heard from.
#pragma once

#include "platform/core/component.h"

class AudioListener : public Component {
  public:
    // The volume every sound is scaled by, 0..1. It belongs to the process, not to a world or a
    // scene, so it survives scene changes. The mixer reads it on its own thread.
    static float volume();
    // Clamped to 0..1; NaN leaves the volume as it was.
    static void SetVolume(float value);

    // While enabled, this component's transform is where placed sounds are heard from (the last
    // one enabled wins).
    void OnEnable() override;
    void OnDisable() override;
};
