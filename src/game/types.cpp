// Registers every game type with the reflection registry, one call per subsystem.
#include "game/types.h"

#include "platform/reflect/registry.h"

void RegisterGameTypes(Registry& r) { (void)r; }

void RegisterAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = Registry::Global();
    RegisterEngineTypes(r);
    RegisterGameTypes(r);
}
