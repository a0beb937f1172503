// The AI controller's set-up, frame, steering, arrival test and glue.
#include "game/weapons/ai_controller.h"

#include <cmath>

#include "game/character/character_controller.h"
#include "game/combat/combat_mechanics.h"
#include "game/core/game_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/nav/nav.h"

namespace {
// Pairs the transform with its owning object, as Ref needs both; null gives an empty Ref, which
// Movement takes as "stand".
Ref<Transform> RefTo(Transform* t) {
    return t ? Ref<Transform>(t, &t->gameObject()) : Ref<Transform>();
}
}  // namespace

// Init stays false until FindPlayer finishes, which can take several frames, and Update does
// nothing before then.
void AIController::Start() {
    agent = Ref<NavMeshAgent>(GetComponentInChildren<NavMeshAgent>());
    character = Ref<CharacterController>(GetComponent<CharacterController>());
    if (NavMeshAgent* a = agent.get()) {
        a->SetEnabled(true);
        // The agent rides on its own child object, which the glue keeps on the body.
        if (&a->transform() != &transform()) a->transform().SetParent(&transform());
        // The agent must not turn its own object; its velocity only feeds the character's Move.
        a->updateRotation = false;
        a->updatePosition = true;
    }
    m_Animator = Ref<Animator>(GetComponent<Animator>());
    Combat = Ref<CombatMechanics>(GetComponent<CombatMechanics>());
    CheckParts();
    StartSequence(FindPlayer());
}

// The scene data must give the AI an agent on a child, a character controller and an animator;
// without them it stands, and says so once.
bool AIController::CheckParts() {
    const char* missing = nullptr;
    if (!agent)
        missing = "a NavMeshAgent on itself or a child";
    else if (&agent->transform() == &transform())
        missing = "its NavMeshAgent on a child object (it sits on the AI's own object)";
    else if (!character)
        missing = "a CharacterController";
    else if (!m_Animator)
        missing = "an Animator";
    if (!missing) return true;
    if (!reported_) {
        reported_ = true;
        Log::Error("AIController on '{}' needs {}; it stands still", gameObject().name, missing);
    }
    return false;
}

// Tries once a frame until a GameManager exists. Init is set even if that manager has no player;
// target is then empty and the AI stands.
TimedSequence AIController::FindPlayer() {
    for (;;) {
        GameManager* game = GameManager::Instance();
        if (!game) {
            co_await NextFrame();
            continue;
        }
        Animator* p = game->Player.get();
        Player = RefTo(p ? &p->transform() : nullptr);
        target = Player;
        Init = true;
        co_return;
    }
}

void AIController::Update() {
    if (!Init || !CheckParts()) return;
    if (m_Animator->GetBool("isdead")) return;
    Movement();
    if (CombatMechanics* c = Combat.get()) c->Attack();
}

void AIController::Movement() {
    NavMeshAgent* a = agent.get();
    CharacterController* body = character.get();
    if (!a || !body) return;
    Transform* goal = target.get();
    // This early return leaves CanAttack, Timer and AttackInput as they were, so a caller should
    // clear the target only while CanAttack is false, as AIChaseRange does.
    if (!goal) {
        body->Move(vec3(0), false);
        return;
    }
    a->isStopped = false;
    a->SetDestination(goal->position());
    a->stoppingDistance = StoppingDistance;
    body->Move(ReachDestination() ? vec3(0) : a->velocity(), false);
    if (ReachDestination()) {
        Timer += Time::deltaTime();
        // The pulse lasts one frame: with WaitTime 0.5 and frames of 0.2 s, Timer reaches 0.6 on
        // the third frame, fires and restarts, and the fourth frame clears CanAttack.
        if (Timer > WaitTime) {
            Timer = 0;
            CanAttack = true;
        } else {
            CanAttack = false;
        }
    } else {
        CanAttack = false;
        Timer = 0;
    }
    // Update calls Attack right after this, so a pulse is seen in the same frame.
    if (CombatMechanics* c = Combat.get()) c->AttackInput = CanAttack;
}

// Arrival needs a computed, complete path, a remaining distance within stoppingDistance and, while
// a path is held, zero velocity. A partial path never counts, so the AI does not attack from its
// end.
bool AIController::ReachDestination() {
    NavMeshAgent* a = agent.get();
    if (!a) return false;
    if (a->pathPending()) return false;
    if (a->remainingDistance() > a->stoppingDistance) return false;
    const vec3 v = a->velocity();
    if (a->hasPath() && glm::dot(v, v) != 0) return false;
    return a->pathStatus() == NavMeshPathStatus::PathComplete;
}

// A gap of 0.3 m is closed by moving the agent's transform, one of 0.8 m by a warp.
void AIController::FixedUpdate() {
    NavMeshAgent* a = agent.get();
    if (!a || &a->transform() == &transform()) return;
    const vec3 body = transform().position();
    if (glm::length(body - a->transform().position()) > kWarpDistance)
        a->Warp(body);
    else
        a->transform().SetPosition(body);
}

void AIController::SetTarget(Transform* newTarget) {
    target = RefTo(newTarget);
}

void AIController::SetTargetPlayer() {
    GameManager* game = GameManager::Instance();
    Animator* p = game ? game->Player.get() : nullptr;
    target = RefTo(p ? &p->transform() : nullptr);
}

// Compares with the Player cached by FindPlayer; two empty references also count as equal.
bool AIController::TargetisPlayer() {
    return target.get() == Player.get();
}

bool AIController::StopAgent() {
    return false;
}

// Yaw measured from +Z toward +X: a global 90 gives (1, 0, 0), and so does a local 0 on an AI
// turned to yaw 90.
vec3 AIController::DirFromAngel(float angleInDegrees, bool angleIsGlobal) {
    if (!angleIsGlobal) angleInDegrees += transform().eulerAngles().y;
    const float a = angleInDegrees * math::kDeg2Rad;
    return {std::sin(a), 0, std::cos(a)};
}

bool AIController::AgentOnNavMesh() const {
    const NavMeshAgent* a = agent.get();
    return a && a->isOnNavMesh();
}

bool AIController::SetTimelineDestination(Transform* destination) {
    // On refusal the current target stays; a null destination does not clear it.
    if (!destination || !AgentOnNavMesh()) return false;
    SetTarget(destination);
    return true;
}

Transform* AIController::PlayerTarget() {
    return Player.get();
}
