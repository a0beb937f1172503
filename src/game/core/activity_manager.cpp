// The activity manager.
#include "game/core/activity_manager.h"

#include "game/core/activity.h"
#include "game/core/game_manager.h"
#include "game/persistence/pref_keys.h"
#include "platform/animation/animator.h"
#include "platform/core/time.h"

// Picks the mission whose row matches the stored activity index, shows it and passes completion or
// failure on to it. The index lives in the preferences: Next only raises it, and the switch
// happens when NextActivity reads it again. Small helpers for scene events set the time scale,
// trigger a player animation and hide the player's mesh.
Ref<ActivityManager> ActivityManager::instance_;

Component* ActivityManager::InstanceComponent() {
    return Instance();
}

void ActivityManager::Awake() {
    if (!instance_) instance_ = Ref<ActivityManager>(this);
}

void ActivityManager::Init() {
    NextActivity();
}

// Within this class Activity names the list of rows, so the type has to be written ::Activity.
void ActivityManager::NextActivity() {
    // Hide all first, so a repeated call switches cleanly (and restarts an active one).
    for (auto& row : Activity)
        if (::Activity* a = row.m_Activity.get()) a->gameObject().SetActive(false);
    m_CurrentAcvitiyIndex = GetPref(PrefKeys::kActivity);
    for (auto& row : Activity) {
        if (row.LevelIndex != m_CurrentAcvitiyIndex) continue;
        // The first matching row decides, even when its activity is gone.
        currentActivity = row.m_Activity;
        if (::Activity* a = row.m_Activity.get()) a->gameObject().SetActive(true);
        break;
    }
}

void ActivityManager::CurrentActivityComplete() {
    ::Activity* a = currentActivity.get();
    if (!a) return;
    a->ActivityComplete();
    GameManager::Analytics(a->gameObject().name + " Skip");
}

void ActivityManager::CurrentActivityFailed() {
    if (::Activity* a = currentActivity.get()) a->ActivityFailed();
}

void ActivityManager::Next() {
    SetPref(PrefKeys::kActivity, GetPref(PrefKeys::kActivity) + 1);
}

// Has to run before Next. With activity 3 and unlocked 3 it unlocks 4, and a repeated call changes
// nothing; had Next already moved the activity to 4, the comparison would fail and nothing would
// be unlocked.
void ActivityManager::NexActivityUnlock() {
    const int unlocked = GetPref(PrefKeys::kUnlockLevel);
    if (GetPref(PrefKeys::kActivity) == unlocked) SetPref(PrefKeys::kUnlockLevel, unlocked + 1);
}

void ActivityManager::timescale(float t) {
    Time::SetTimeScale(t);
}

void ActivityManager::Animation() {
    // Does nothing when there is no game manager or it has no player.
    GameManager* g = GameManager::Instance();
    if (Animator* player = g ? g->Player.get() : nullptr) player->SetTrigger("ChestBeat");
}

void ActivityManager::PlayerSetOff() {
    GameManager* g = GameManager::Instance();
    if (SceneObject* mesh = g ? g->PlayerMesh.get() : nullptr) mesh->SetActive(false);
}
