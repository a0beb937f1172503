// Cutscenes: the manager that switches the game into and out of cutscene mode and offers the
// skip, the controller that rebinds a cutscene to the live player and camera and plays it, the
// start and end marks of a cutscene object, and the hand-over of characters to the timeline.
#pragma once

#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/reflect/scene_event.h"

class Animator;
class Button;
class GrounderIK;
class LookAtIK;
class PlayableDirector;
class SceneObject;
class TimelineHandler;
class Transform;
class VirtualCamera;

class TimelineManager : public Component {
  public:
    // The current manager; no lookup: none until one is created.
    static TimelineManager* Instance() { return instance_.get(); }
    static Component* InstanceComponent() { return Instance(); }

    bool InitFromGameManager = true;
    Ref<Button> SkipButton;
    Ref<TimelineHandler> Player;  // the player's handler, found at Init
    Ref<LookAtIK> LIK;            // the look-at IK under the player, found again on every switch

    PlayableDirector* timelineDirector() const { return timelineDirector_.get(); }
    bool IsTimelinePlaying() const { return IsTimelinePlaying_; }

    void Awake() override;
    void Start() override;

    void Init();
    void PlayFromTimelines(PlayableDirector* m_Director);
    void SkipButtonHandler(bool skiable);
    void isTimeLine(bool status);
    void SkipCutscene();

  private:
    Ref<PlayableDirector> timelineDirector_;
    bool IsTimelinePlaying_ = false;
    static Ref<TimelineManager> instance_;
};

class TimelineController : public Component {
  public:
    bool SetPlayer = true;  // rebind the "Player" and "Camera" streams before playing
    Ref<PlayableDirector> timelineDirector;

    void Play();
};

// On the cutscene's own object: activating it starts the cutscene, deactivating it ends it.
class TimelineEvents : public Component {
  public:
    bool SkipAble = true;
    Ref<SceneObject> Cameras;  // the cutscene's rigs, active only while it runs
    std::vector<Ref<TimelineHandler>> OtherCharacters;
    SceneEvent OnTimelineStart;
    SceneEvent OnTimelineEnd;

    void OnEnable() override;
    void OnDisable() override;

    // For cutscenes after which there is no next level.
    void NextButton();
};

// A reduced TimelineEvents for intro sequences: cameras and events only.
class IntroEvents : public Component {
  public:
    Ref<SceneObject> Cameras;
    SceneEvent OnTimelineStart;
    SceneEvent OnTimelineEnd;

    void OnEnable() override;
    void OnDisable() override;
};

// On each character that cutscenes animate: parks the gameplay animation while the timeline
// drives the body, and gives it back afterwards.
class TimelineHandler : public Component {
  public:
    Ref<Animator> m_Character;  // the body parked during a cutscene; may be none
    AnimatorControllerRef AnimatorController;
    Ref<Animator> m_Animator;
    Ref<GrounderIK> m_Grounder;
    Ref<TimelineManager> m_TimelineManager;
    bool isInit = false;

    void LateUpdate() override;

    void IsTimeLine(bool timeline);
};

// Points a camera rig at the selected playable character when the scene starts.
class TimelinePlayerSet : public Component {
  public:
    Ref<VirtualCamera> Camera;
    std::vector<Ref<Transform>> Targets;  // one per playable character, in character order
    bool LookAt = false;
    bool Follow = false;

    void Start() override;
};

// The music object tagged "BGM", muted or not; nothing when there is none.
void MuteBackgroundMusic(bool mute);
