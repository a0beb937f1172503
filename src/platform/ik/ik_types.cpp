// IK types for scene data: look-at, full-body biped, hand posers and foot grounding.
#include "platform/ik/ik_types.h"

#include "platform/reflect/registry.h"

void RegisterIkTypes(Registry& r) {
    (void)r;
}
