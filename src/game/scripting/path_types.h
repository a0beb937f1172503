// Registers the path guidance types with the reflection registry.
#pragma once

class Registry;
void RegisterPathTypes(Registry& r);
