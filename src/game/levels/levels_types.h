// Level types for scene data: buildings and their companions.
#pragma once

class Registry;
void RegisterLevelTypes(Registry& r);
