// Registers the game-core, character-helper and scripting types.
#pragma once

class Registry;
void RegisterCoreTypes(Registry& r);
void RegisterCharacterTypes(Registry& r);
void RegisterScriptingTypes(Registry& r);
