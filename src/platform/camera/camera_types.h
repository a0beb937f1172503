// Camera-rig types for scene data: the brain, rigs, orbit rigs and impulse sources.
#pragma once

class Registry;
void RegisterCameraTypes(Registry& r);
