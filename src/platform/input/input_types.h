// Input types for scene data: the HUD's on-screen stick and buttons.
#pragma once

class Registry;
void RegisterInputTypes(Registry& r);
