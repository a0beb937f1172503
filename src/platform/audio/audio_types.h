// Registers the audio types with the reflection registry.
#pragma once

class Registry;
void RegisterAudioTypes(Registry& r);
