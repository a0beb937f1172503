// Scene-data names of the cutscene subsystem: the timeline manager and its companions, and the
// game's own timeline tracks.
#include "game/cutscenes/cutscene_types.h"

#include "game/cutscenes/cutscene_tracks.h"
#include "game/cutscenes/timeline_manager.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_codec.h"
#include "platform/camera/virtual_camera.h"
#include "platform/ik/grounder_ik.h"
#include "platform/ik/look_at_ik.h"
#include "platform/reflect/registry.h"
#include "platform/ui/button.h"

void RegisterCutsceneTypes(Registry& r) {
    r.Component<TimelineManager>("TimelineManager")
        .Field("InitFromGameManager", &TimelineManager::InitFromGameManager)
        .Field("SkipButton", &TimelineManager::SkipButton)
        .Operation("Init", &TimelineManager::Init)
        .Operation("PlayFromTimelines", &TimelineManager::PlayFromTimelines)
        .Operation("SkipButtonHandler", &TimelineManager::SkipButtonHandler)
        .Operation("isTimeLine", &TimelineManager::isTimeLine)
        .Operation("SkipCutscene", &TimelineManager::SkipCutscene)
        .Instance(&TimelineManager::InstanceComponent);

    r.Component<TimelineController>("TimelineController")
        .Field("SetPlayer", &TimelineController::SetPlayer)
        .Field("timelineDirector", &TimelineController::timelineDirector)
        .Operation("Play", &TimelineController::Play);

    r.Component<TimelineEvents>("TimelineEvents")
        .Field("SkipAble", &TimelineEvents::SkipAble)
        .Field("Cameras", &TimelineEvents::Cameras)
        .Field("OtherCharacters", &TimelineEvents::OtherCharacters)
        .Field("OnTimelineStart", &TimelineEvents::OnTimelineStart)
        .Field("OnTimelineEnd", &TimelineEvents::OnTimelineEnd)
        .Operation("NextButton", &TimelineEvents::NextButton);

    r.Component<IntroEvents>("IntroEvents")
        .Field("Cameras", &IntroEvents::Cameras)
        .Field("OnTimelineStart", &IntroEvents::OnTimelineStart)
        .Field("OnTimelineEnd", &IntroEvents::OnTimelineEnd);

    r.Component<TimelineHandler>("TimelineHandler")
        .Field("m_Character", &TimelineHandler::m_Character)
        .Field("AnimatorController", &TimelineHandler::AnimatorController)
        .Operation("IsTimeLine", &TimelineHandler::IsTimeLine);

    r.Component<TimelinePlayerSet>("TimelinePlayerSet")
        .Field("Camera", &TimelinePlayerSet::Camera)
        .Field("Targets", &TimelinePlayerSet::Targets)
        .Field("LookAt", &TimelinePlayerSet::LookAt)
        .Field("Follow", &TimelinePlayerSet::Follow);

    RegisterCutsceneTracks(r);
}
