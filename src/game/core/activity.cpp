// Activities.
#include "game/core/activity.h"

#include "game/core/game_manager.h"
#include "platform/core/log.h"
#include "platform/reflect/registry.h"

// Carries a mission from activation to its result. Enabling the object resets the outcome, fetches
// the HUD, places the player and starts the delay before OnInit. Completion and failure each
// refuse to follow the other, then tell the HUD, the analytics log and the scene's handlers, in
// that order.
void Activity::Awake() {
    // Every activity starts hidden, whatever the scene data says; the manager shows one.
    gameObject().SetActive(false);
}

void Activity::OnEnable() {
    Init();
    StartSequence(StartRoutine());
}

void Activity::Init() {
    // Without this reset, a mission that failed and was activated again could not be completed.
    outcome_ = Outcome::Running;
    // The HUD is reached through the registry, so the activity needs nothing of it but its name.
    UI = nullptr;
    if (const TypeInfo* hud = Registry::Global().Find("UIManager"); hud && hud->instance)
        UI = Ref<Component>(hud->instance());
    if (Transform* start = PlayerInitPosition.get())
        if (GameManager* g = GameManager::Instance()) g->SetPlayerPosition(start);
    // The longest text, " Activity Completed", takes 19 characters, so 32 leaves room to spare.
    report_.reserve(gameObject().name.size() + 32);
    Report("Activity Start");
}

void Activity::Report(std::string_view what) {
    report_.assign(gameObject().name).append(" ").append(what);
    GameManager::Analytics(report_);
}

// Runs the delay and OnInit once more without resetting the outcome; enabling has already started
// one such run.
void Activity::OnActivityInit() {
    StartSequence(StartRoutine());
}

TimedSequence Activity::StartRoutine() {
    co_await Wait(OnInitDelayTimer);
    OnInit.Invoke();
}

void Activity::ActivityComplete(float delay) {
    StartSequence(CompleteAfter(delay));
}

TimedSequence Activity::CompleteAfter(float delay) {
    // The outcome is checked after the wait: with a delay of 5, a failure at second 3 stands.
    co_await Wait(delay);
    ActivityComplete();
}

void Activity::ActivityComplete() {
    if (outcome_ == Outcome::Failed) {
        Log::Info("{} has already failed; its completion is not counted", gameObject().name);
        return;
    }
    // Recorded before the handlers run, so one that calls ActivityFailed in response is turned
    // away.
    outcome_ = Outcome::Completed;
    if (Component* ui = UI.get()) CallOperation(*ui, "MissionComplete", Value{Cash});
    Report("Activity Completed");
    OnComplete.Invoke();
}

void Activity::ActivityFailed() {
    if (outcome_ == Outcome::Completed) {
        Log::Info("{} is already complete; its failure is not counted", gameObject().name);
        return;
    }
    outcome_ = Outcome::Failed;
    if (Component* ui = UI.get()) CallOperation(*ui, "MissionFailed");
    Report("Activity Failed");
    OnFailed.Invoke();
}
