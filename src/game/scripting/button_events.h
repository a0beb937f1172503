// The HUD action button as scripting uses it: a component assigns itself to the shared button,
// whose next press fires its events once; and a scene-side press of any button.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/reflect/scene_event.h"

class Button;
class ConditionalTriggerEvents;

class ButtonEventsAssign : public Component {
  public:
    Ref<::Button> Button;  // empty: the HUD action button, taken at the first assignment
    SceneEvent OnButtonClick;
    Ref<ConditionalTriggerEvents> ConditionalEvents;  // fires after OnButtonClick while plugged

    // Shows the button and makes its next press fire this component's events (and only these:
    // the shared button serves whichever component assigned itself last).
    void AssignEvents();
    // Hides the button and takes every listener off it.
    void CancelEvents();
    void AddConditionalEvent(ConditionalTriggerEvents* events);
    void RemoveConditionalEvent();

  private:
    void Events();
};

// Presses a button from a scene event, exactly as a touch would, without one.
class ButtonInvoker : public Component {
  public:
    Ref<::Button> Button;

    void OnClickInvokeButtton();
};
