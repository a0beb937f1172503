// Cutscene mode, skipping, and the hand-over of characters to the timeline.
#include "game/cutscenes/timeline_manager.h"

#include <algorithm>

#include "game/camera/camera_manager.h"
#include "game/character/as_methods.h"
#include "game/character/character_controller.h"
#include "game/core/game_manager.h"
#include "game/persistence/pref_keys.h"
#include "game/ui/ui_manager.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/camera/camera_brain.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/ik/grounder_ik.h"
#include "platform/ik/look_at_ik.h"
#include "platform/timeline/timeline.h"
#include "platform/ui/button.h"

Ref<TimelineManager> TimelineManager::instance_;

// How far before its end a skipped cutscene lands: the last moment plays, so whatever the
// timeline does at its very end (deactivating the cutscene object) still happens.
constexpr double kSkipLead = 0.1;

void MuteBackgroundMusic(bool mute) {
    World* w = World::CurrentOrNull();
    SceneObject* music = w ? w->FindWithTag("BGM") : nullptr;
    if (AudioSource* s = music ? music->GetComponent<AudioSource>() : nullptr) s->mute = mute;
}

// ---------------------------------------------------------------------------------------------
// TimelineManager

void TimelineManager::Awake() {
    if (!instance_) instance_ = Ref<TimelineManager>(this);
    if (InitFromGameManager)
        if (GameManager* g = GameManager::Instance())
            g->m_InitAllBehavior.Add<&TimelineManager::Init>(this);
}

void TimelineManager::Start() {
    if (!InitFromGameManager) Init();
}

void TimelineManager::Init() {
    GameManager* g = GameManager::Instance();
    Animator* p = g ? g->Player.get() : nullptr;
    Player = Ref<TimelineHandler>(p ? p->GetComponent<TimelineHandler>() : nullptr);
    LIK = Ref<LookAtIK>(p ? p->gameObject().GetComponentInChildren<LookAtIK>(true) : nullptr);
    SkipButtonHandler(false);
}

void TimelineManager::PlayFromTimelines(PlayableDirector* m_Director) {
    timelineDirector_ = Ref<PlayableDirector>(m_Director);
    if (!m_Director) return;
    m_Director->gameObject().SetActive(true);
    m_Director->Play();
    if (Button* b = SkipButton.get()) {
        b->RemoveAllListeners();
        b->AddListener([this, self = Ref<TimelineManager>(this)] {
            if (self) SkipCutscene();
        });
    }
}

void TimelineManager::SkipButtonHandler(bool skiable) {
    if (Button* b = SkipButton.get()) b->gameObject().SetActive(skiable);
}

void TimelineManager::isTimeLine(bool status) {
    IsTimelinePlaying_ = status;
    TimelineHandler* player = Player.get();
    LIK = Ref<LookAtIK>(player ? player->gameObject().GetComponentInChildren<LookAtIK>(true)
                               : nullptr);
    if (LookAtIK* ik = LIK.get()) ik->SetEnabled(!status);
    if (player) player->IsTimeLine(status);
    if (UIManager* ui = UIManager::Instance()) ui->Focus(status);
    if (CameraManager* cm = CameraManager::Instance())
        if (CameraBrain* brain = cm->CameraBrain.get())
            brain->SetUpdateMethod(status ? CameraBrain::UpdateMethod::SmartUpdate
                                          : CameraBrain::UpdateMethod::FixedUpdate);
}

void TimelineManager::SkipCutscene() {
    PlayableDirector* d = timelineDirector_.get();
    // Only a cutscene in play is skipped, and never backwards: a skip in its last moment would
    // otherwise replay that moment and start the cutscene object over.
    if (!d || d->state() == PlayState::Stopped) return;
    d->SetTime(std::max(d->time(), d->duration() - kSkipLead));
}

// ---------------------------------------------------------------------------------------------
// TimelineController

void TimelineController::Play() {
    PlayableDirector* d = timelineDirector.get();
    if (SetPlayer && d && d->playableAsset) {
        GameManager* g = GameManager::Instance();
        Animator* p = g ? g->Player.get() : nullptr;
        CharacterController* cc = p ? p->GetComponent<CharacterController>() : nullptr;
        CameraManager* cm = CameraManager::Instance();
        for (auto& track : d->playableAsset->tracks) {
            if (track->name == "Player")
                d->SetGenericBinding(track->name, cc ? cc->m_Character.get() : nullptr);
            else if (track->name == "Camera")
                d->SetGenericBinding(track->name, cm ? cm->CameraBrain.get() : nullptr);
        }
    }
    if (TimelineManager* m = TimelineManager::Instance()) m->PlayFromTimelines(d);
}

// ---------------------------------------------------------------------------------------------
// TimelineEvents and IntroEvents

void TimelineEvents::OnEnable() {
    if (SceneObject* c = Cameras.get()) c->SetActive(true);
    for (auto& h : OtherCharacters)
        if (TimelineHandler* t = h.get()) t->IsTimeLine(true);
    TimelineManager* m = TimelineManager::Instance();
    if (m) {
        m->SkipButtonHandler(SkipAble);
        m->isTimeLine(true);
    }
    MuteBackgroundMusic(true);
    OnTimelineStart.Invoke();
}

void TimelineEvents::OnDisable() {
    UIManager* ui = UIManager::Instance();
    if (SceneObject* s = ui ? ui->TimeLineSkipButton.get() : nullptr) s->SetActive(false);
    if (SceneObject* c = Cameras.get()) c->SetActive(false);
    for (auto& h : OtherCharacters)
        if (TimelineHandler* t = h.get()) t->IsTimeLine(false);
    if (TimelineManager* m = TimelineManager::Instance()) {
        m->SkipButtonHandler(false);
        m->isTimeLine(false);
    }
    MuteBackgroundMusic(false);
    OnTimelineEnd.Invoke();
}

void TimelineEvents::NextButton() {
    UIManager* ui = UIManager::Instance();
    if (Button* b = ui ? ui->NextLevelBtn.get() : nullptr) b->gameObject().SetActive(false);
}

void IntroEvents::OnEnable() {
    if (SceneObject* c = Cameras.get()) c->SetActive(true);
    OnTimelineStart.Invoke();
}

void IntroEvents::OnDisable() {
    if (SceneObject* c = Cameras.get()) c->SetActive(false);
    OnTimelineEnd.Invoke();
}

// ---------------------------------------------------------------------------------------------
// TimelineHandler

void TimelineHandler::IsTimeLine(bool timeline) {
    if (!isInit) {
        m_Animator = Ref<Animator>(GetComponent<Animator>());
        if (Animator* a = m_Animator.get()) AnimatorController = a->GetController();
        m_Grounder = Ref<GrounderIK>(GetComponent<GrounderIK>());
        m_TimelineManager = Ref<TimelineManager>(TimelineManager::Instance());
        isInit = true;
    }
    if (Animator* a = m_Animator.get())
        a->SetController(timeline ? AnimatorControllerRef() : AnimatorController);
    m_Grounder = Ref<GrounderIK>(gameObject().GetComponentInChildren<GrounderIK>(true));
    if (GrounderIK* g = m_Grounder.get()) g->SetEnabled(!timeline);
    Animator* body = m_Character.get();
    if (!body) return;
    Transform& bodyT = body->transform();
    if (timeline && bodyT.parent()) {
        bodyT.SetParent(nullptr, true);
    } else {
        gameObject().SetActive(false);
        bodyT.SetParent(&transform(), true);
        bodyT.SetAsFirstSibling();
        gameObject().SetActive(true);
    }
    body->gameObject().SetActive(!timeline);
}

void TimelineHandler::LateUpdate() {
    Animator* body = m_Character.get();
    if (!isInit || !body) return;
    TimelineManager* m = m_TimelineManager.get();
    const bool playing = m && m->IsTimelinePlaying();
    if (playing) ASMethods::Align(&transform(), &body->transform());
    Transform& bodyT = body->transform();
    if (bodyT.parent() != &transform() && !playing) {
        bodyT.SetLocalPosition(vec3(0));
        const quat q = bodyT.localRotation();
        bodyT.SetLocalRotation(quat(q.w, q.x, 0, q.z));
    }
}

// ---------------------------------------------------------------------------------------------
// TimelinePlayerSet

void TimelinePlayerSet::Start() {
    const int index = GetPref(PrefKeys::kCharacter);
    if (index < 0 || index >= static_cast<int>(Targets.size())) return;
    VirtualCamera* rig = Camera.get();
    if (!rig) return;
    if (LookAt) rig->LookAt = Targets[static_cast<size_t>(index)];
    if (Follow) rig->Follow = Targets[static_cast<size_t>(index)];
}
