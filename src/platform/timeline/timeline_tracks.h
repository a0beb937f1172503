// Registration of the track sets, called by RegisterTimelineTypes (private to platform/timeline).
#pragma once

class Registry;

void RegisterBuiltinTracks(Registry& r);
void RegisterSampleTracks(Registry& r);
