// Clicks on a collider.
#include "game/scripting/click_events.h"

void ClickEvents::Click() {
    OnClick.Invoke();
}
