// Registers the game-core types.
#pragma once

class Registry;
void RegisterCoreTypes(Registry& r);
