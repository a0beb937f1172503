// The city's small companions.
#include "game/levels/building_companions.h"

#include "game/core/activity_manager.h"
#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

void BuildingAttack::Start() {
    if (Animator* a = GetComponent<Animator>()) m_Animator = Ref<Animator>(a);
}

void BuildingAttack::AttackJet() {
    Animator* a = m_Animator.get();
    if (a && !a->GetBool("IsAttacking")) a->CrossFadeInFixedTime("BuildingAttack", 0.1f);
}

void BuildingAttack::MainPlayerOff() {
    GameManager* g = GameManager::Instance();
    if (Animator* p = g ? g->Player.get() : nullptr) p->gameObject().SetActive(false);
    if (UIManager* ui = UIManager::Instance())
        for (const Ref<SceneObject>& c : ui->Controls)
            if (SceneObject* o = c.get()) o->SetActive(false);
}

void HouseLookAt::Start() {
    if (SceneObject* p = world().FindWithTag("Player")) Target = Ref<Transform>(&p->transform(), p);
}

void HouseLookAt::Update() {
    if (Transform* t = Target.get()) transform().LookAt(t->position());
}

void CityActivator::Awake() {
    if (SceneObject* e = Environment.get()) e->SetActive(true);
}

void destroyCam::Start() {
    world().Destroy(gameObject());
}

void MissionRelay::CurrentActivityComplete() {
    if (ActivityManager* m = ActivityManager::Instance()) m->CurrentActivityComplete();
}
void MissionRelay::CompleteLevel(int LevelIndex) {
    ActivityManager* m = ActivityManager::Instance();
    if (!m) return;
    if (m->m_CurrentAcvitiyIndex != LevelIndex) {
        Log::Info("The city is down; level {} is won by its own objective",
                  m->m_CurrentAcvitiyIndex);
        return;
    }
    m->CurrentActivityComplete();
}

void MissionRelay::NexActivityUnlock() {
    if (ActivityManager* m = ActivityManager::Instance()) m->NexActivityUnlock();
}
void MissionRelay::CurrentActivityFailed() {
    if (ActivityManager* m = ActivityManager::Instance()) m->CurrentActivityFailed();
}
