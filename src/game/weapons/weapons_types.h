// Registers the weapons and enemies types with the reflection registry.
#pragma once

class Registry;
void RegisterWeaponTypes(Registry& r);
