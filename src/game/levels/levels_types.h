// Level types for scene data: buildings and their companions, and the military units.
#pragma once

class Registry;
void RegisterLevelTypes(Registry& r);
// Tanks, jets, warships, their shells and the bomb button (called by RegisterLevelTypes).
void RegisterMilitaryTypes(Registry& r);
