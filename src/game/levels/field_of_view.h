// The tank's sight: targets within a radius and a cone ahead, with nothing in between, are seen,
// and every sighting asks the tank's gun to shoot.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/layer_mask.h"

class Collider;
class Transform;
class tank;

class FieldOfView : public Component {
  public:
    float viewRadius = 30;  // metres [>= 0]
    float viewAngle = 90;   // degrees, the full width of the cone ahead [0, 360]
    LayerMask targetMask;
    LayerMask obstacleMask;
    // Seen this frame, rebuilt every frame; valid until the next frame.
    std::vector<Transform*> visibleTargets;

    void Awake() override;
    void Update() override;
    void FindVisibleTargets();

  private:
    std::vector<Collider*> found_;  // reused by every search
    Ref<tank> gun_;
};
