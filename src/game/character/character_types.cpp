// Character types for scene data: locomotion, input, abilities and the math helpers' component.
#include "game/character/character_types.h"

#include "game/character/as_methods.h"
#include "game/character/controller_input_manager.h"
#include "game/character/min_max.h"
#include "platform/reflect/registry.h"

void RegisterCharacterTypes(Registry& r) {
    r.Record<MinMax>("MinMax").Field("min", &MinMax::min).Field("max", &MinMax::max);
    r.Component<ControllerInputManager>("ControllerInputManager")
        .Field("CanControl", &ControllerInputManager::CanControl);
    r.Component<Align>("Align")
        .Operation("AlignTransform", &Align::AlignTransform)
        .Operation("UnParent", &Align::UnParent);
}
