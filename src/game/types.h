// Registers the engine's and the game's types with the reflection registry, once per process.
#pragma once

class Registry;

void RegisterAllTypes();
void RegisterGameTypes(Registry& r);
