// The action button's assignments and scene-side presses.
#include "game/scripting/button_events.h"

#include "game/scripting/trigger_events.h"
#include "game/ui/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"

// Lends a button to one component at a time. Assigning takes off the old listeners, shows the
// button and hooks Events to it; a press runs the events, then clears and hides the button again.
// If no button was set, the HUD's action button is taken and kept for later calls.
void ButtonEventsAssign::AssignEvents() {
    if (!Button) {
        if (UIManager* ui = UIManager::Instance()) Button = ui->ActionButton;
    }
    ::Button* b = Button.get();
    if (!b) {
        Log::Error("ButtonEventsAssign '{}': no button, and no HUD action button to take",
                   gameObject().path());
        return;
    }
    b->gameObject().SetActive(true);
    b->RemoveAllListeners();
    // The listener holds a Ref, not a bare pointer, so a press that outlives the component does
    // nothing.
    b->AddListener([self = Ref<ButtonEventsAssign>(this)] {
        if (ButtonEventsAssign* s = self.get()) s->Events();
    });
}

void ButtonEventsAssign::CancelEvents() {
    if (::Button* b = Button.get()) {
        b->gameObject().SetActive(false);
        b->RemoveAllListeners();
    }
}

void ButtonEventsAssign::AddConditionalEvent(ConditionalTriggerEvents* events) {
    ConditionalEvents = Ref<ConditionalTriggerEvents>(events);
}

void ButtonEventsAssign::RemoveConditionalEvent() {
    ConditionalEvents.reset();
}

void ButtonEventsAssign::Events() {
    OnButtonClick.Invoke();
    if (ConditionalTriggerEvents* c = ConditionalEvents.get()) c->OnEvent();
    if (::Button* b = Button.get()) {
        // One assignment serves one press: AssignEvents has to run again before the button
        // returns.
        b->RemoveAllListeners();
        b->gameObject().SetActive(false);
    }
}

void ButtonInvoker::OnClickInvokeButtton() {
    if (::Button* b = Button.get()) b->Click();
}
