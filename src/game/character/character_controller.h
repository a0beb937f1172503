// Locomotion of every walking character: turns, animator parameters, the ground check and the
// body's horizontal velocity from root motion or walk and run speeds.
#pragma once

#include "game/character/grounder.h"
#include "game/character/min_max.h"
#include "platform/animation/animator.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/layer_mask.h"
#include "platform/scene/data_asset.h"

class CapsuleCollider;
class GrounderIK;
class Rigidbody;

class CharacterController : public Component, public IAnimatorMoveHandler, public IDebugDrawable {
  public:
    Ref<Animator> m_Character;      // the animator of the child model; leaned, followed by cameras
    bool UseRootMotion = true;      // grounded velocity comes from the animation's root motion
    float m_WalkMovementSpeed = 2;  // metres per second at full input, below the run threshold
    MinMax m_RunMovementSpeed{2, 5};     // metres per second when running without root motion
    float m_MovingTurnSpeed = 360;       // degrees per second per radian of turn, moving forward
    float m_StationaryTurnSpeed = 180;   // ... standing
    float m_JumpPower = 12;              // metres per second upward at launch
    float m_AirMovementSpeed = 5;        // metres per second of forward drift while airborne
    float m_RunDampThreshold = 0.5f;     // seconds: damping of the "Run" parameter
    float m_MoveSpeedMultiplier = 1;     // scale of root-motion velocity
    float m_AnimSpeedMultiplier = 1;     // playback speed while moving on the ground
    float m_LeanAngle = 10;              // degrees at full input
    LayerMask ForwardMask;               // what blocks forward movement
    float ForwarCastHeight = 0;          // metres above the feet of the obstacle ray
    float ForwarCastDistance = 0;        // metres; 0 never blocks
    DataAsset<Grounder> m_Grounder;      // the ground check; required
    float m_GravityMultiplier = 2;       // total gravity while airborne, in world gravities
    float m_GroundCheckDistance = 0.2f;  // metres above the feet the ground rays start
    float m_GroundCheckDistanceOffset = 0.1f;  // metres below the feet they reach
    LayerMask GroundMask;                      // what counts as ground

    // The ground rays, in the debug overlay.
    void DrawDebug(unsigned layers, DebugLines& out) const override;

    // Run-time state, read by the driver, combat and the tests.
    bool m_IsGrounded = false;
    float m_TurnAmount = 0;     // radians: 0 straight ahead, +-pi straight behind
    float m_ForwardAmount = 0;  // the local move's forward part, 0 when blocked
    float m_RunAmount = 0;      // 0..100
    float m_AngleDiff = 0;      // degrees from the heading to the move direction, -180..180
    vec3 m_MoveDirection{0, 0, 1};
    bool m_Jumping = false;  // mirrored from the animator every Move
    bool Interacting = false;
    bool AttackMode = false;
    bool FreezeRotation = false;
    bool CanMoveForward = true;

    void Start() override;

    // The per-frame entry point: a world-space move (length 1 is full input) and a jump request.
    void Move(vec3 move, bool jump);
    // Launches the jump; bound to an animation event of "JumpUp".
    void JumpCH();
    // The velocity step, once the animator has evaluated this frame's root motion.
    void OnAnimatorMove(vec3 deltaPosition) override;

    // The obstacle ray along `moveDir`; true when nothing blocks.
    bool CanMove(vec3 moveDir) const;

  private:
    void HandleAirborneMovement();
    void HandleGroundedMovement(bool jump);
    void ApplyExtraTurnRotation(float dt);
    void UpdateAngleDiff();
    void ApplyLean(vec3 localMove, float dt);
    void UpdateAnimator(vec3 localMove, float dt);
    void BlendFootIk(float dt);

    Ref<Animator> m_Animator;  // the character's own, on this object
    Ref<Rigidbody> m_Rigidbody;
    Ref<CapsuleCollider> m_Capsule;
    Ref<GrounderIK> m_GrounderIK;  // foot placement among the children; absent: no blending
    float m_OrigGroundCheckDistance = 0.2f;
    float m_OrigGroundCheckOffsetDistance = 0.1f;
};
