// Locomotion: the per-frame Move, the ground check through the Grounder asset, turning, leaning,
// the animator's locomotion parameters and the body's velocity once the animator has evaluated.
#include "game/character/character_controller.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ik/grounder_ik.h"
#include "platform/physics/physics.h"

namespace {

// Heading of a direction on the ground plane, degrees, 0 along +z, positive toward +x.
float HeadingDegrees(vec3 v) {
    return std::atan2(v.x, v.z) * math::kRad2Deg;
}

// The signed shortest way from `from` to `to`, degrees in -180..180.
float DeltaAngle(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace

void CharacterController::Start() {
    m_Animator = Ref<Animator>(GetComponent<Animator>());
    m_Rigidbody = Ref<Rigidbody>(GetComponent<Rigidbody>());
    m_Capsule = Ref<CapsuleCollider>(GetComponent<CapsuleCollider>());
    m_GrounderIK = Ref<GrounderIK>(GetComponentInChildren<GrounderIK>());
    if (Rigidbody* rb = m_Rigidbody.get()) {
        rb->useGravity = true;
        rb->constraints = RigidbodyConstraints::FreezeRotation;
    }
    m_OrigGroundCheckDistance = m_GroundCheckDistance;
    m_OrigGroundCheckOffsetDistance = m_GroundCheckDistanceOffset;
    if (!m_Grounder) Log::Error("There is No Grounder Assign To this Object");
}

void CharacterController::Move(vec3 move, bool jump) {
    if (!m_Grounder) return;
    const float dt = Time::deltaTime();
    if (Interacting) move = vec3(0);

    m_MoveDirection = glm::length(move) > 0 ? move : transform().forward();
    if (glm::length(move) > 1) move = glm::normalize(move);
    const vec3 local = glm::inverse(transform().rotation()) * move;

    m_IsGrounded = m_Grounder->Grounded(&transform(), m_GroundCheckDistance,
                                        m_GroundCheckDistanceOffset, GroundMask, nullptr);
    if (m_IsGrounded)
        HandleGroundedMovement(jump);
    else
        HandleAirborneMovement();

    CanMoveForward = CanMove(transform().forward());
    m_ForwardAmount = CanMoveForward ? local.z : 0;
    m_RunAmount = math::Lerp(0, 100, m_ForwardAmount);
    m_TurnAmount = std::atan2(local.x, local.z);

    ApplyExtraTurnRotation(dt);
    UpdateAngleDiff();
    ApplyLean(local, dt);
    UpdateAnimator(local, dt);
    BlendFootIk(dt);

    if (Rigidbody* rb = m_Rigidbody.get()) {
        using namespace RigidbodyConstraints;
        if (m_IsGrounded)
            rb->constraints = FreezeRotation | FreezePositionY;
        else
            rb->constraints &= ~FreezePositionY;
    }
}

void CharacterController::HandleAirborneMovement() {
    Rigidbody* rb = m_Rigidbody.get();
    if (!rb) return;
    // Total gravity of m_GravityMultiplier world gravities, for a body of unit mass. The force
    // lasts one physics step, and a frame may hold none or several: scaled by the frame's share
    // of a step, the extra pull is the same at 30 or 60 frames per second.
    PhysicsWorld* pw = PhysicsWorld::Current();
    const float fixedDt = Time::fixedDeltaTime();
    if (pw && fixedDt > 0)
        rb->AddForce(pw->gravity() * (m_GravityMultiplier - 1) * (Time::deltaTime() / fixedDt));
    if (rb->velocity().y < 0) {
        // Falling: full-length rays catch the ground.
        m_GroundCheckDistance = m_OrigGroundCheckDistance;
        m_GroundCheckDistanceOffset = m_OrigGroundCheckOffsetDistance;
    } else {
        // Rising: the rays only find ground right at the feet, so the launch is not undone.
        m_GroundCheckDistance = 0.01f;
        m_GroundCheckDistanceOffset = 0.01f;
    }
}

void CharacterController::HandleGroundedMovement(bool jump) {
    // The animation decides when the body leaves the ground: "JumpUp" calls JumpCH.
    if (jump)
        if (Animator* a = m_Animator.get()) a->CrossFadeInFixedTime("JumpUp", 0.1f);
}

bool CharacterController::CanMove(vec3 moveDir) const {
    RaycastHit hit;
    const vec3 origin = transform().position() + math::kUp * ForwarCastHeight;
    return !Physics::Raycast(origin, moveDir, hit, ForwarCastDistance, ForwardMask,
                             QueryTriggerInteraction::Ignore);
}

void CharacterController::ApplyExtraTurnRotation(float dt) {
    if (FreezeRotation) return;
    const float turnSpeed = math::Lerp(m_StationaryTurnSpeed, m_MovingTurnSpeed, m_ForwardAmount);
    // m_TurnAmount is in radians and the speeds in degrees: a right angle turns 283 deg/s standing.
    transform().Rotate(vec3(0, m_TurnAmount * turnSpeed * dt, 0));
}

void CharacterController::UpdateAngleDiff() {
    m_AngleDiff =
        DeltaAngle(HeadingDegrees(transform().forward()), HeadingDegrees(m_MoveDirection));
}

void CharacterController::ApplyLean(vec3 localMove, float dt) {
    if (!m_IsGrounded) return;
    Animator* model = m_Character.get();
    if (!model) return;
    const float forwardLean = m_LeanAngle * localMove.z * std::clamp(m_RunAmount, 0.0f, 1.0f);
    const quat goal = math::Euler(vec3(forwardLean, 0, -m_LeanAngle * localMove.x));
    Transform& t = model->transform();
    t.SetLocalRotation(math::Slerp(t.localRotation(), goal, dt * 5));
}

void CharacterController::UpdateAnimator(vec3 localMove, float dt) {
    Animator* a = m_Animator.get();
    if (!a) return;
    m_Jumping = a->GetBool("Jumping");
    Interacting = a->GetBool("Interacting");
    AttackMode = a->GetBool("AttackMode");
    FreezeRotation = a->GetBool("FreezeRotation");
    // Outside attack mode nothing may hold the rotation; the field keeps it for this frame.
    if (FreezeRotation && !AttackMode) a->SetBool("FreezeRotation", false);

    a->SetFloat("Walk", m_ForwardAmount, 0.1f, dt);
    a->SetFloat("Turn", m_TurnAmount, 0.1f, dt);
    a->SetFloat("Run", m_ForwardAmount > 0.75f ? m_RunAmount : 3.0f, m_RunDampThreshold, dt);
    a->SetBool("OnGround", m_IsGrounded);
    a->SetBool("CanMove", CanMoveForward);
    const float rise = m_Rigidbody ? m_Rigidbody->velocity().y : 0.0f;
    a->SetFloat("JumpHeight", m_IsGrounded ? 0.0f : rise, 0.1f, dt);
    a->SetFloat("JumpForward", m_ForwardAmount, 0.1f, dt);
    a->SetFloat("AngleDeltaRad", m_AngleDiff * math::kDeg2Rad);

    if (m_Jumping && m_IsGrounded) {
        const std::string_view state = a->GetCurrentStateName(0);
        if (m_ForwardAmount <= 0.1f && state != "Land")
            a->CrossFadeInFixedTime("Land", 0.1f, 0);
        else if (m_ForwardAmount > 0.1f && state != "RunLand")
            a->CrossFadeInFixedTime("RunLand", 0.1f, 0);
    }

    a->speed = m_IsGrounded && localMove != vec3(0) ? m_AnimSpeedMultiplier : 1.0f;
}

void CharacterController::BlendFootIk(float dt) {
    GrounderIK* ik = m_GrounderIK.get();
    if (!ik) return;
    // Feet planted on the ground, nearly free in the air; a linear blend of 0.2 s end to end.
    ik->weight = MoveTowards(ik->weight, m_IsGrounded ? 1.0f : 0.1f, 5 * dt);
}

void CharacterController::OnAnimatorMove(vec3 deltaPosition) {
    if (!m_Grounder) return;  // a character without a ground check stands under plain physics
    Rigidbody* rb = m_Rigidbody.get();
    if (!rb) return;
    const float dt = Time::deltaTime();
    vec3 v;
    if (m_IsGrounded && !m_Jumping && dt > 0) {
        if (UseRootMotion || AttackMode) {
            v = deltaPosition * m_MoveSpeedMultiplier / dt;
        } else {
            // From 0.75 on the run amount is 75 or more, so the lerp always gives the maximum.
            const float speed =
                m_ForwardAmount < 0.75f
                    ? m_WalkMovementSpeed
                    : math::Lerp(m_RunMovementSpeed.min, m_RunMovementSpeed.max, m_RunAmount);
            v = transform().forward() * m_ForwardAmount * speed;
        }
    } else {
        v = transform().forward() * m_AirMovementSpeed * m_ForwardAmount;
    }
    rb->SetVelocity(vec3(v.x, rb->velocity().y, v.z));
}

void CharacterController::JumpCH() {
    // Rays of zero length: the next ground check fails even on flat ground.
    m_GroundCheckDistance = 0;
    m_GroundCheckDistanceOffset = 0;
    if (Rigidbody* rb = m_Rigidbody.get()) {
        rb->constraints &= ~RigidbodyConstraints::FreezePositionY;
        const vec3 v = rb->velocity();
        rb->SetVelocity(vec3(v.x, m_JumpPower, v.z));
    }
    m_IsGrounded = false;
    if (Animator* a = m_Animator.get()) a->applyRootMotion = false;
}

void CharacterController::DrawDebug(unsigned layers, DebugLines& out) const {
    if (!(layers & kDebugGroundRays) || !m_Grounder.get()) return;
    m_Grounder->DrawRays(transform(), m_GroundCheckDistance, m_GroundCheckDistanceOffset,
                         m_IsGrounded, out);
}
