// The carry control set-up, the carry speed and the guarded list reads of the carrying levels.
#include "game/levels/carry_steps.h"

#include <vector>

#include "game/character/character_controller.h"
#include "game/core/activity_manager.h"
#include "game/core/game_manager.h"
#include "game/ui/fading.h"
#include "game/ui/ui_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"

namespace carry {
namespace {

// The helpers keep no state of their own: each one that needs the HUD, game manager, fader or
// activity manager asks for it at the call and quietly does nothing when it is absent. A missing
// list entry goes through Entry to ReportMissingEntry, which logs it so the caller can skip that
// access. CharcterSpeed alone is spread over time; the other steps finish within the call.
constexpr float kCarrySpeed = 2;       // metres per second under a load
constexpr float kCarrySpeedDelay = 2;  // seconds: the ape finishes lifting first

void SetControl(UIManager& ui, int index, bool active) {
    if (SceneObject* o = Entry(ui.Controls, index, ui, "Controls")) o->SetActive(active);
}

}  // namespace

void CarryControlSetUp(bool hideEntry0) {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    // Empty references are passed over without a log here, while SetControl reports a missing
    // entry.
    for (const Ref<SceneObject>& c : ui->Controls)
        if (SceneObject* o = c.get()) o->SetActive(false);
    SetControl(*ui, 1, true);
    if (hideEntry0) SetControl(*ui, 0, false);
    SetControl(*ui, 3, true);
}

Animator* PlayerAnimator() {
    GameManager* g = GameManager::Instance();
    return g ? g->Player.get() : nullptr;
}

void ScreenFade() {
    if (Fading* f = Fading::Instance()) f->DoFadingDo();
}

void AttachTo(Transform& t, Transform* point) {
    if (!point) return;
    t.SetParent(point);
    // Both values are in world space and are set after the parent changes, so the load lands on
    // the point whatever offset it had before.
    t.SetPositionAndRotation(point->position(), point->rotation());
}

void SetLoadSolid(SceneObject& load, bool solid) {
    std::vector<Collider*> colliders;
    load.GetComponentsInChildren<Collider>(colliders, true);
    for (Collider* c : colliders)
        if (!c->isTrigger) c->SetEnabled(solid);
}

void WinMission() {
    if (ActivityManager* m = ActivityManager::Instance()) {
        m->CurrentActivityComplete();
        m->NexActivityUnlock();
    }
}

TimedSequence CharcterSpeed() {
    co_await Wait(kCarrySpeedDelay);
    // Looked up after the wait, so a player that appears or goes away during those 2 seconds is
    // handled.
    Animator* player = PlayerAnimator();
    if (auto* controller = player ? player->GetComponent<CharacterController>() : nullptr)
        controller->m_WalkMovementSpeed = kCarrySpeed;
}

void ReportMissingEntry(const Component& owner, std::string_view field, int index, size_t size) {
    Log::Warn("{} on '{}': {} has no entry {} ({} listed); skipped", owner.typeName(),
              owner.gameObject().name, field, index, size);
}

}  // namespace carry
