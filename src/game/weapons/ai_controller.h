// The enemy's brain: walks a character built like the player to its target over the navigation
// mesh (the agent plans, the character's own locomotion moves the body) and pulses its attack
// once it has stood at the target long enough. The agent is glued back onto the body every
// physics step.
#pragma once

#include "game/combat/animator_hooks.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/sequence/sequence.h"

class Animator;
class CharacterController;
class CombatMechanics;
class NavMeshAgent;
class Transform;

class AIController : public Component, public ITurnTowardPlayer {
  public:
    // Farther from the body than this (metres), the agent is warped back instead of moved.
    static constexpr float kWarpDistance = 0.5f;

    Ref<Transform> target;       // where the agent walks; none: the AI stands
    float StoppingDistance = 2;  // metres, written into the agent every frame
    Ref<CombatMechanics> Combat;
    bool Debug = false;  // a scene-data switch with no behaviour
    Ref<NavMeshAgent> agent;
    Ref<CharacterController> character;
    Ref<Transform> Player;
    Ref<Animator> m_Animator;
    float WaitTime = 0.5f;               // seconds at the destination between two attack pulses
    bool CanAttack = false;              // this frame's attack pulse
    float Timer = 0;                     // seconds at the destination since the last pulse
    bool Init = false;                   // the player has been found
    Ref<Component> m_TimlineController;  // a scene-data setting the AI does not use

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    // Scene events.
    void SetTarget(Transform* newTarget);
    void SetTargetPlayer();
    bool TargetisPlayer();
    bool StopAgent();
    vec3 DirFromAngel(float angleInDegrees, bool angleIsGlobal);

    // The agent-control track of a cutscene: sends the AI to `destination` when its agent stands
    // on the navigation mesh; true when it did. The AI keeps it as its target afterwards.
    bool SetTimelineDestination(Transform* destination);
    bool AgentOnNavMesh() const;

    bool ReachDestination();
    void Movement();
    TimedSequence FindPlayer();

    // What AnimatorRotateToTarget turns and toward whom.
    Transform* TurningTransform() override { return &transform(); }
    Transform* PlayerTarget() override;

  private:
    bool CheckParts();
    bool reported_ = false;  // the missing-part line is said once
};
