// Registers the render types with the reflection registry.
#pragma once

class Registry;
void RegisterRenderTypes(Registry& r);
