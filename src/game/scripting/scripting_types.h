// Scene-data names of the scripting components: triggers and events, the action button, action
// marks, animation events, dialogue, interpolation.
#pragma once

class Registry;

void RegisterScriptingTypes(Registry& r);
