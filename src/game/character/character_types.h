// Character types for scene data: locomotion, input, abilities and the math helpers' component.
#pragma once

class Registry;
void RegisterCharacterTypes(Registry& r);
