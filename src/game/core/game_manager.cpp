// The game manager.
#include "game/core/game_manager.h"

#include "game/character/as_methods.h"
#include "game/character/controller_input_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"
#include "platform/storage/preference_store.h"

// Drives the gameplay scene's callback lists: the initialisers from Start, the tick lists from
// Update and FixedUpdate. Tickers and messages arrive through static calls that look the manager
// up first, so callers need no reference to it. The remaining operations are small actions for
// scene events, and those that need the player or its controller do nothing while it is absent.
Ref<GameManager> GameManager::instance_;

GameManager* GameManager::Instance() {
    return StoredOrFirstActive(instance_);
}

void GameManager::Awake() {
    if (!instance_) instance_ = Ref<GameManager>(this);
}

void GameManager::Start() {
    InitAllBehavior();
}

void GameManager::Update() {
    m_TickUpdate.Invoke();
}

void GameManager::FixedUpdate() {
    m_FixedTickUpdate.Invoke();
}

void GameManager::InitAllBehavior() {
    Application::Current().SetTargetFrameRate(60);
    Animator* player = Player.get();
    Controller = Ref<ControllerInputManager>(player ? player->GetComponent<ControllerInputManager>()
                                                    : nullptr);
    // Invoked last so that initialisers can already use Controller, for example through
    // SetControlls. The list is not emptied, so calling this operation again reruns the
    // initialisers.
    m_InitAllBehavior.Invoke();
}

void GameManager::SetControlls(bool value) {
    if (ControllerInputManager* c = Controller.get()) c->CanControl = value;
}

void GameManager::SetPlayerPosition(Transform* t) {
    Animator* player = Player.get();
    if (!player || !t) return;
    ASMethods::Align(&player->transform(), t);
}

void GameManager::TimeScale(float time) {
    Time::SetTimeScale(time);
}

void GameManager::ResetGame() {
    // Preferences go first, so whatever the restart reads no longer finds the old values.
    if (PreferenceStore* store = PreferenceStore::Current()) store->DeleteAll();
    CallInstance("UIManager", "Restart");
}

void GameManager::ShowAdds() {
    Log::Info("ShowingAdd");
    // Without an ads manager the call cannot be made; that is the error this swallows.
    if (!CallInstance("Ads", "ShowAdMobInterstitial")) Log::Info("ShowAdds");
}

void GameManager::RewardedAds() {
    Log::Info("ShowingRewardedVideo");
}

void GameManager::GoogleAnalytic(const std::string& str) {
    Log::Info("{}", str);
}

void GameManager::Analytics(const std::string& message) {
    if (GameManager* g = Instance())
        g->GoogleAnalytic(message);
    else
        Log::Info("{}", message);
}

void GameManager::AddTick(IUpdateOptimizer* ticker) {
    // The ticker must also be an Object, otherwise its entry never runs. Adding it twice ticks it
    // twice a frame, and each removal takes off one entry.
    if (GameManager* g = Instance()) g->m_TickUpdate.Add<&IUpdateOptimizer::TickUpdate>(ticker);
}

void GameManager::RemoveTick(IUpdateOptimizer* ticker) {
    if (GameManager* g = Instance()) g->m_TickUpdate.Remove<&IUpdateOptimizer::TickUpdate>(ticker);
}
