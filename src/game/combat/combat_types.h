// Combat types for scene data and animator controllers: hit data, hit boxes, health, the attack and
// helper state hooks.
#pragma once

class Registry;
void RegisterCombatTypes(Registry& r);
