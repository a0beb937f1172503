// The carry control set-up, the carry speed and the guarded list reads of the carrying levels.
#include "game/levels/carry_steps.h"

#include "game/character/character_controller.h"
#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"

namespace carry {
namespace {

constexpr float kCarrySpeed = 2;       // metres per second under a load
constexpr float kCarrySpeedDelay = 2;  // seconds: the ape finishes lifting first

void SetControl(UIManager& ui, int index, bool active) {
    if (SceneObject* o = Entry(ui.Controls, index, ui, "Controls")) o->SetActive(active);
}

}  // namespace

void CarryControlSetUp(bool hideEntry0) {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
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

TimedSequence CharcterSpeed() {
    co_await Wait(kCarrySpeedDelay);
    Animator* player = PlayerAnimator();
    if (auto* controller = player ? player->GetComponent<CharacterController>() : nullptr)
        controller->m_WalkMovementSpeed = kCarrySpeed;
}

void ReportMissingEntry(const Component& owner, std::string_view field, int index, size_t size) {
    Log::Warn("{} on '{}': {} has no entry {} ({} listed); skipped", owner.typeName(),
              owner.gameObject().name, field, index, size);
}

}  // namespace carry
