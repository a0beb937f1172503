// Keeps an AI at home until the player comes within range of it: a sparring partner that fights
// back when the ape comes near, walks home when the ape leaves and stands there.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

class AIController;
class Transform;

class AIChaseRange : public Component {
  public:
    Ref<Transform> Home;  // where the AI waits; none: where it stood at the start
    float Range = 25;     // metres from home within which it goes for the player [> 0]

    void Start() override;
    void Update() override;

  private:
    Ref<AIController> ai_;
    Ref<Transform> home_;
};
