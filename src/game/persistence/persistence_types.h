// Registers the persistence components (cash and the game-data keeper) with the type registry.
#pragma once

class Registry;

void RegisterPersistenceTypes(Registry& r);
