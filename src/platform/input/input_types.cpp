// Registers the on-screen controls.
#include "platform/input/input_types.h"

#include "platform/input/on_screen_controls.h"
#include "platform/reflect/registry.h"
#include "platform/ui/rect_transform.h"

// Registers the stick and button components with the reflection registry, tying each field's
// string name to the member that holds it; a renamed member needs its pointer updated here.
void RegisterInputTypes(Registry& r) {
    r.Component<OnScreenStick>("OnScreenStick")
        .Field("horizontalAxis", &OnScreenStick::horizontalAxis)
        .Field("verticalAxis", &OnScreenStick::verticalAxis)
        .Field("knob", &OnScreenStick::knob)
        .Field("radius", &OnScreenStick::radius);
    r.Component<OnScreenButton>("OnScreenButton").Field("button", &OnScreenButton::button);
}
