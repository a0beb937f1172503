// Scene events tied to the lifecycle of the object they sit on (created, activated, the first
// frame, deactivated), to delays with an optional on-screen countdown, and the timed self-destroy.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/reflect/scene_event.h"
#include "platform/sequence/sequence.h"

class Text;

class EventTriggers : public Component {
  public:
    SceneEvent OnCreateEvent;
    SceneEvent OnActivateEvent;
    SceneEvent OnFirstFrameEvent;
    SceneEvent OnDeactivateEvents;

    void Awake() override { OnCreateEvent.Invoke(); }
    void OnEnable() override { OnActivateEvent.Invoke(); }
    void Start() override { OnFirstFrameEvent.Invoke(); }
    void OnDisable() override { OnDeactivateEvents.Invoke(); }
};

// Fires its list a while after each activation; deactivating before then cancels the firing.
class EventTriggersDelay : public Component {
  public:
    float EnableDelay = 0;  // seconds of scaled time [>= 0]
    SceneEvent OnActivateEvent;

    void OnEnable() override;

  private:
    TimedSequence Fire();
};

// Fires `Events` after the delay a scene event passes to TriggerEvent, counting the seconds down
// on `TimerText` when it has one.
class DelayTriggerEvent : public Component {
  public:
    SceneEvent Events;
    Ref<Text> TimerText;           // optional countdown label
    bool IgnoreTimeScale = false;  // an unlabelled wait counts real seconds

    // Each call starts its own countdown.
    void TriggerEvent(float time);

  private:
    TimedSequence Countdown(float time);
};

// Destroys its object 4 seconds of scaled time after the scene starts for it.
class TimedDestroy : public Component {
  public:
    void Start() override;

  private:
    TimedSequence DestroyLater();
};
