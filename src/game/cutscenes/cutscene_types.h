// Scene-data names of the cutscene subsystem.
#pragma once

class Registry;

void RegisterCutsceneTypes(Registry& r);
