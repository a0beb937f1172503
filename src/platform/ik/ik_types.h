// IK types for scene data: look-at, full-body biped, hand posers and foot grounding.
#pragma once

class Registry;
void RegisterIkTypes(Registry& r);
