// A scripted action mark: makes a humanoid play a named action animation, optionally placing it
// on a mark first (snapped for half a second, or glided for two), with an IK switch and an
// animation-event dispatcher installed while the action runs.
#pragma once

#include <string>

#include "game/core/update_optimizer.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/reflect/scene_event.h"

class AnimationEventTriggers;
class HumanoidBehavior;
class StateIK;
class Transform;

class ActionTrigger : public Component, public IUpdateOptimizer {
  public:
    bool IsPlayer = false;  // the player acts; its behaviour is looked up when Behavior is empty
    std::string ActionToPerform = "None";  // animator state the humanoid cross-fades to
    Ref<HumanoidBehavior> Behavior;
    Ref<AnimationEventTriggers> AnimationEvents;  // the humanoid's dispatcher during the action
    Ref<Transform> TeleportPosition;              // mark the humanoid is placed on
    bool Lerp = false;                            // glide onto the mark instead of snapping
    float LerpSpeed = 2;                          // glide rate, per second
    Ref<StateIK> Ik;                              // on for the action
    SceneEvent OnActionStart;
    SceneEvent OnActionStop;

    static constexpr float PositionSetTimer = 0.5f;   // seconds the snap is repeated
    static constexpr float PositionLerpTimer = 2.0f;  // seconds the glide lasts
    bool PositionSet = false;                         // placement finished
    float timer = 0;                                  // seconds of placement elapsed

    void SetAction();
    void StopAction();

    void AddUpdate() override;
    void RemoveUpdate() override;
    void TickUpdate() override;
    void OnDisable() override { RemoveUpdate(); }

  private:
    bool registered_ = false;
};
