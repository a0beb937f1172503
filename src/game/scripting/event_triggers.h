// Scene events tied to the lifecycle of the object they sit on: created, activated, the first
// frame, deactivated.
#pragma once

#include "platform/core/component.h"
#include "platform/reflect/scene_event.h"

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
