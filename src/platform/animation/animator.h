// The animator's parameter block: bool, float, integer and trigger parameters by name. States,
// clips, transitions and root motion build on it; the parameters are the shared gameplay state
// that locomotion, combat and health read and write.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"

class Animator : public Component {
  public:
    bool GetBool(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    // Moves toward `value` with the given damping time (seconds to get most of the way there).
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    int GetInteger(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    // A trigger stays set until a transition consumes it or it is reset.
    void SetTrigger(std::string name);
    void ResetTrigger(std::string name);
    bool GetTrigger(std::string_view name) const;
    // Reads and clears a trigger, as a transition that fires on it does.
    bool ConsumeTrigger(std::string_view name);

    float speed = 1;  // playback speed
    bool applyRootMotion = true;

  private:
    enum class Kind { Bool, Float, Int, Trigger };
    struct Param {
        std::string name;
        Kind kind;
        float number = 0;  // bools and triggers hold 0 or 1, integers their value
    };
    Param* Find(std::string_view name, Kind kind);
    const Param* Find(std::string_view name, Kind kind) const;
    Param& Get(std::string_view name, Kind kind);

    std::vector<Param> params_;  // a handful per character: a flat list beats a map
};
