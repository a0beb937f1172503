// Game camera types for scene data: the camera manager, focus shots and small camera helpers.
#include "game/camera/camera_types.h"

#include "platform/reflect/registry.h"

void RegisterGameCameraTypes(Registry& r) {
    (void)r;
}
