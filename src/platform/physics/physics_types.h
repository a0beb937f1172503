// Registers the physics types with the reflection registry.
#pragma once

class Registry;
void RegisterPhysicsTypes(Registry& r);
