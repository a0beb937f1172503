// Level types for scene data: buildings and their companions.
#include "game/levels/levels_types.h"

#include "platform/reflect/registry.h"

void RegisterLevelTypes(Registry& r) {
    (void)r;
}
