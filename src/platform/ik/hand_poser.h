// Finger poses: while enabled and given a pose root, copies the local rotations of the pose
// root's descendants onto this hand's descendants of the same names (a grip shaped in the scene).
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

class Transform;

class HandPoser : public Component {
  public:
    Ref<Transform> poseRoot;

    void LateUpdate() override;
};
