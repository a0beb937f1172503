// Registers the UI types with the reflection registry.
#pragma once

class Registry;
void RegisterUiTypes(Registry& r);
