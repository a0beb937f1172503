// Small camera components for scene data: switching the brain's update method, pointing the rig
// beside it at the player, and turning an object toward the camera.
#pragma once

#include "platform/camera/camera_brain.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/sequence/sequence.h"

class Camera;

class CameraUpdateChanger : public Component {
  public:
    CameraBrain::UpdateMethod m_UpdateMethod = CameraBrain::UpdateMethod::FixedUpdate;
    void ChangeCameraUpdateMode();
};

// Points the rig on this object at the player's model once a game manager exists.
class CameraTargetSetPlayer : public Component {
  public:
    bool SetFollow = true;
    bool SetLookAt = true;
    void OnEnable() override { StartSequence(SetTargets()); }

  private:
    TimedSequence SetTargets();
};

class LookAtCamera : public Component {
  public:
    Ref<Camera> lookAtCamera;  // the main camera when not set
    bool lookOnlyOnAwake = false;

    void Start() override;
    void Update() override;
    // Turns this object's forward axis toward the camera, world up as up.
    void LookCam();
};
