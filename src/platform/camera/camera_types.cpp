// Camera-rig types for scene data: the brain, rigs, orbit rigs and impulse sources.
#include "platform/camera/camera_types.h"

#include "platform/reflect/registry.h"

void RegisterCameraTypes(Registry& r) {
    (void)r;
}
