// Registers the animation types with the reflection registry.
#pragma once

class Registry;
void RegisterAnimationTypes(Registry& r);
