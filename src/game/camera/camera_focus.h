// A focus shot: a dedicated rig that, when triggered, takes over at a higher priority for a set
// time, optionally takes the controls from the player, fires scene events at its start and end,
// and hands back. The most recently created shot is CameraFocus::Instance().
#pragma once

#include "platform/camera/camera_blend.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/reflect/scene_event.h"
#include "platform/sequence/sequence.h"

class Transform;
class VirtualCamera;

class CameraFocus : public Component {
  public:
    static CameraFocus* Instance() { return instance_.get(); }
    static Component* InstanceComponent() { return Instance(); }

    Ref<VirtualCamera> VirtualCameraFocus;  // the rig of this shot
    int Priority = 11;                      // the rig's priority while the shot is on
    float FocusTimer = 5;                   // seconds the shot holds after its start event
    CameraBlendDefinition BlendModeStart{BlendStyle::EaseInOut, 2};
    CameraBlendDefinition BlendModeEnd{BlendStyle::EaseInOut, 2};
    bool OffControls = true;    // take input away at the start
    bool OnControls = true;     // give it back at the end
    float StartDelay = 0;       // seconds from Focus() to the start
    float StartEventDelay = 0;  // seconds from the start to the start event
    float EndEventDelay = 0;    // seconds from releasing the rig to the end event
    bool EndManually = false;   // the shot stays until FocusEnd()
    bool FollowPlayer = false;  // the rig follows the player from the start
    bool LookAtPlayer = false;  // the rig looks at the player from the start
    bool DisableAtEnd = true;   // a manual end deactivates this object
    SceneEvent On_VirtualCameraFocus_Start;
    SceneEvent On_VirtualCameraFocus_End;

    void Awake() override { instance_ = Ref<CameraFocus>(this); }
    void Start() override;

    void Focus();
    // The shot aimed at `target` (a collapsing tower): the rig looks at it, then Focus().
    void FocusOn(Transform* target);
    void FocusEnd();

  private:
    TimedSequence FocusShot();
    TimedSequence EndShot();
    void ReleaseRig();
    void GiveControlsBack();
    static void SetDefaultBlend(const CameraBlendDefinition& blend);

    static Ref<CameraFocus> instance_;
};
