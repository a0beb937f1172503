// Registers the game-core, scripting types.
#pragma once

class Registry;
void RegisterCoreTypes(Registry& r);
void RegisterScriptingTypes(Registry& r);
