// A stand-alone mouse-and-keyboard mover for test rigs: faces the point under the mouse and moves
// its body with the steering axes. Not part of the player's input path.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class Camera;
class Rigidbody;

class Controller : public Component {
  public:
    float moveSpeed = 6;  // metres per second

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

  private:
    Ref<Rigidbody> body_;
    Ref<Camera> camera_;
    vec3 velocity_{0};
};
