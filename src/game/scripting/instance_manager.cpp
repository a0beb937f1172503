// The environment relay.
#include "game/scripting/instance_manager.h"

#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"
#include "platform/animation/animator.h"
#include "platform/ui/ui.h"

// Forwards calls to the HUD and the player, looking up UIManager or GameManager afresh each time;
// when the target is absent, that part of the call does nothing. The first instance to wake
// registers itself and later ones leave it in place.
Ref<InstanceManager> InstanceManager::instance_;

void InstanceManager::Awake() {
    if (!instance_) instance_ = Ref<InstanceManager>(this);
}

void InstanceManager::ChangeHint(const std::string& str) {
    if (UIManager* ui = UIManager::Instance()) ui->ChangeHint(str);
}

void InstanceManager::SkipLevel() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    ui->PressButton();
    ui->SkipLevel();
}

void InstanceManager::Pause() {
    if (UIManager* ui = UIManager::Instance()) {
        ui->PressButton();
        if (SceneObject* p = ui->PausePanel.get()) p->SetActive(true);
    }
    // Outside the HUD test, so the timeline canvas is hidden even when there is no HUD to pause.
    if (SceneObject* c = TimelineCanvas.get()) c->SetActive(false);
}

void InstanceManager::SwitchPlayer(bool State) {
    GameManager* g = GameManager::Instance();
    if (Animator* p = g ? g->Player.get() : nullptr) p->gameObject().SetActive(State);
}

void InstanceManager::LastLevel() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    // Swaps the next-level button for the random-level one; either may be absent without stopping
    // the other.
    if (Button* b = ui->NextLevelBtn.get()) b->gameObject().SetActive(false);
    if (Button* b = ui->RandomLevelBtn.get()) b->gameObject().SetActive(true);
}
