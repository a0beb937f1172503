// Trigger volumes that fire scene events when a tagged collider enters or leaves them, and the
// conditional lists scripting plugs into a volume or a button for a while.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"
#include "platform/reflect/scene_event.h"

class Transform;

// A second list that scripting plugs into a TriggerEvents or ButtonEventsAssign and takes out
// again: the volume or button fires it only while it is plugged in.
class ConditionalTriggerEvents : public Component {
  public:
    SceneEvent OnTriggerEvent;

    void OnEvent() { OnTriggerEvent.Invoke(); }
};

// The tag check the volumes share: each listed tag that the collider carries reacts once, so a
// tag listed twice reacts twice.
int CountTagMatches(const std::vector<std::string>& tags, const Collider& other);

// Reports a volume that cannot fire: no collider on its object, or none that is a trigger.
void CheckTriggerVolume(const Component& volume);

class TriggerEvents : public Component, public ITriggerHandler {
  public:
    std::vector<std::string> TriggerTags{"Player"};
    SceneEvent OnVolumeEnterEvent;
    SceneEvent OnVolumeExitEvent;
    Ref<ConditionalTriggerEvents> OnEnterConditionalEvents;  // fires after the entry list
    Ref<ConditionalTriggerEvents> OnExitConditionalEvents;   // fires after the exit list

    void Start() override { CheckTriggerVolume(*this); }
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void AddOnEnterConditionalEvent(ConditionalTriggerEvents* events);
    void AddOnExitConditionalEvent(ConditionalTriggerEvents* events);
    void RemoveOnEnterConditionalEvent() { OnEnterConditionalEvents.reset(); }
    void RemoveOnExitConditionalEvent() { OnExitConditionalEvents.reset(); }
    bool CheckTags(const Collider& other, const std::string& tag) const;
};

// A volume that carries what enters it: the entering collider's transform becomes its child
// while inside (a raft, a lift).
class MakeChildEvent : public Component, public ITriggerHandler {
  public:
    std::vector<std::string> TriggerTags{"Player"};
    SceneEvent OnVolumeEnterEvent;
    SceneEvent OnVolumeExitEvent;

    void Start() override { CheckTriggerVolume(*this); }
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    bool CheckTags(const Collider& other, const std::string& tag) const;
};

// A volume whose lookers turn, once, toward whatever tagged collider enters it.
class LookAtTrigger : public Component, public ITriggerHandler {
  public:
    std::vector<std::string> TriggerTags{"Player"};
    std::vector<Ref<Transform>> Looker;
    SceneEvent OnVolumeEnterEvent;
    SceneEvent OnVolumeExitEvent;

    void Start() override { CheckTriggerVolume(*this); }
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    bool CheckTags(const Collider& other, const std::string& tag) const;
    // Heading-only turn of `looker` toward `t`, measured from this trigger's own position.
    void LookAt(Transform* t, Transform* looker);
};
