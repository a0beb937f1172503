// What the game sees of audio: clips, sources and the listener. The system itself is in
// audio_system.h (the app adds it); clip fields of scene data are read by audio_codec.h.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
