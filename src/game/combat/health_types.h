// Scene-data names of health and the hit flash; called from RegisterCombatTypes.
#pragma once

class Registry;
void RegisterHealthTypes(Registry& r);
