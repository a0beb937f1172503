// Game camera types for scene data: the camera manager, focus shots and small camera helpers.
#pragma once

class Registry;
void RegisterGameCameraTypes(Registry& r);
