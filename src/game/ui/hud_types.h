// Registers the HUD, fading, environment loading and countdown types.
#pragma once

class Registry;
void RegisterHudTypes(Registry& r);
