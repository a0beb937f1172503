// Trigger volumes and their conditional lists.
#include "game/scripting/trigger_events.h"

#include <algorithm>

#include "game/character/as_methods.h"
#include "game/scripting/button_events.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ui/ui.h"

// Reacts to colliders entering and leaving a volume in three ways: firing events, making the
// collider a child, or turning other objects. Each handler counts how often the collider's tag
// occurs in TriggerTags and repeats its work that many times. A tag listed twice fires the events
// twice, and an empty list does nothing. The count is taken once, so an event that changes the tag
// does not affect the passes under way.
int CountTagMatches(const std::vector<std::string>& tags, const Collider& other) {
    const std::string& tag = other.gameObject().tag;
    return static_cast<int>(std::count(tags.begin(), tags.end(), tag));
}

// Only logs, and looks just at colliders on the volume's own object, not on its children.
void CheckTriggerVolume(const Component& volume) {
    std::vector<Collider*> colliders;
    volume.gameObject().GetComponents<Collider>(colliders);
    if (colliders.empty()) {
        Log::Error("{} '{}' has no collider on its object: nothing can enter it", volume.typeName(),
                   volume.gameObject().path());
        return;
    }
    // One trigger among several colliders is enough to stay silent. The early return matters:
    // none_of is true for an empty list, so the warning would follow the error.
    if (std::none_of(colliders.begin(), colliders.end(), [](Collider* c) { return c->isTrigger; }))
        Log::Warn("{} '{}': its collider is not a trigger, so only a body that touches it counts",
                  volume.typeName(), volume.gameObject().path());
}

// ---------------------------------------------------------------------------------------------
// TriggerEvents

bool TriggerEvents::CheckTags(const Collider& other, const std::string& tag) const {
    return other.gameObject().tag == tag;
}

void TriggerEvents::OnTriggerEnter(Collider& other) {
    for (int n = CountTagMatches(TriggerTags, other); n > 0; --n) {
        OnVolumeEnterEvent.Invoke();
        // Read after the event, so a handler that swaps the slot takes effect in the same pass.
        if (ConditionalTriggerEvents* c = OnEnterConditionalEvents.get()) c->OnEvent();
    }
}

// The button is hidden after the exit events, so one that an event has just shown is hidden again.
void TriggerEvents::OnTriggerExit(Collider& other) {
    for (int n = CountTagMatches(TriggerTags, other); n > 0; --n) {
        OnVolumeExitEvent.Invoke();
        if (ConditionalTriggerEvents* c = OnExitConditionalEvents.get()) c->OnEvent();
        // A volume that offered the action button takes it away when the collider leaves.
        if (ButtonEventsAssign* b = GetComponent<ButtonEventsAssign>())
            if (Button* button = b->Button.get()) button->gameObject().SetActive(false);
    }
}

void TriggerEvents::AddOnEnterConditionalEvent(ConditionalTriggerEvents* events) {
    OnEnterConditionalEvents = Ref<ConditionalTriggerEvents>(events);
}

void TriggerEvents::AddOnExitConditionalEvent(ConditionalTriggerEvents* events) {
    OnExitConditionalEvents = Ref<ConditionalTriggerEvents>(events);
}

// ---------------------------------------------------------------------------------------------
// MakeChildEvent

bool MakeChildEvent::CheckTags(const Collider& other, const std::string& tag) const {
    return other.gameObject().tag == tag;
}

void MakeChildEvent::OnTriggerEnter(Collider& other) {
    for (int n = CountTagMatches(TriggerTags, other); n > 0; --n) {
        // Done before the event, so handlers already find the collider under the volume.
        other.transform().SetParent(&transform(), true);
        OnVolumeEnterEvent.Invoke();
    }
}

void MakeChildEvent::OnTriggerExit(Collider& other) {
    for (int n = CountTagMatches(TriggerTags, other); n > 0; --n) {
        other.transform().SetParent(nullptr, true);
        OnVolumeExitEvent.Invoke();
    }
}

// ---------------------------------------------------------------------------------------------
// LookAtTrigger

bool LookAtTrigger::CheckTags(const Collider& other, const std::string& tag) const {
    return other.gameObject().tag == tag;
}

void LookAtTrigger::OnTriggerEnter(Collider& other) {
    for (int n = CountTagMatches(TriggerTags, other); n > 0; --n) {
        // Runs only on entry, so lookers do not follow the collider afterwards. An empty entry is
        // skipped and the rest still turn.
        for (auto& looker : Looker) LookAt(&other.transform(), looker.get());
        OnVolumeEnterEvent.Invoke();
    }
}

void LookAtTrigger::OnTriggerExit(Collider& other) {
    for (int n = CountTagMatches(TriggerTags, other); n > 0; --n) OnVolumeExitEvent.Invoke();
}

void LookAtTrigger::LookAt(Transform* t, Transform* looker) {
    if (!t || !looker) return;
    const quat goal =
        ASMethods::Heading(math::LookRotation(t->position() - transform().position()));
    // The cap keeps the blend from passing the goal. At 0.016 s the product is 1.6 and becomes 1,
    // the full turn; at 0.004 s it is 0.4.
    const float factor = std::min(Time::deltaTime() * 100.0f, 1.0f);
    looker->SetRotation(math::Slerp(transform().rotation(), goal, factor));
}
