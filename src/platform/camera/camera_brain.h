// The camera brain on the main camera: picks the live rig (highest Priority among active, enabled
// rigs; on a tie the most recently activated), blends from the previous rig over the default
// blend, adds the live impulses and writes the result into its transform and Camera.
#pragma once

#include <vector>

#include "platform/camera/camera_blend.h"
#include "platform/camera/impulse_source.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

class Camera;

class CameraBrain : public Component {
  public:
    enum class UpdateMethod {
        FixedUpdate,   // in every physics step, with the bodies it follows
        LateUpdate,    // once per frame, after the animators
        SmartUpdate,   // once per frame after everything has moved (timelines, animated rigs)
        ManualUpdate,  // only when ManualUpdate() is called
    };

    UpdateMethod updateMethod = UpdateMethod::LateUpdate;
    CameraBlendDefinition defaultBlend;  // used for every change of live rig

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    // Runs one update now with the frame's scaled step (for ManualUpdate).
    void ManualUpdate();
    void SetUpdateMethod(UpdateMethod m) { updateMethod = m; }

    VirtualCamera* ActiveVirtualCamera() const { return live_.get(); }
    bool IsBlending() const { return blending_; }
    // The view without impulses, as last computed.
    const CameraState& CurrentState() const { return output_; }
    // The sum of the live impulses' offsets, as last computed.
    vec3 ImpulseOffset() const { return impulseOffset_; }

    void AddImpulse(const ImpulseDefinition& def, vec3 position, vec3 velocity);

    // A timeline's camera track shows its shots instead of the live rig: `to` at `weight` over
    // `from` (null: over what the brain would show by itself). Set every evaluated frame; when
    // cleared the brain blends from the last shot back to its live rig over the default blend.
    void SetTimelineShot(VirtualCamera* from, VirtualCamera* to, float weight);
    void ClearTimelineShot();
    bool HasTimelineShot() const { return shotOn_; }

    // Every active, enabled brain of every world.
    static const std::vector<CameraBrain*>& Active() { return active_; }

  private:
    struct LiveImpulse {
        ImpulseDefinition def;
        vec3 position, velocity;
        float elapsed;
    };
    static constexpr size_t kMaxImpulses = 32;

    void Step(float dt);
    VirtualCamera* PickLive() const;
    void StepImpulses(float dt);

    Ref<VirtualCamera> live_;
    Ref<VirtualCamera> from_;  // the rig blended from, while it stays active
    CameraState fromState_;    // ... or its last view once it is gone
    CameraBlendDefinition blend_;
    float blendElapsed_ = 0;
    bool blending_ = false;
    CameraState output_;
    vec3 impulseOffset_{0};
    std::vector<LiveImpulse> impulses_;
    Ref<Camera> camera_;
    Ref<VirtualCamera> shotFrom_, shotTo_, shotLast_;
    float shotWeight_ = 0;
    bool shotOn_ = false;
    bool shotWasOn_ = false;
    static std::vector<CameraBrain*> active_;
};
