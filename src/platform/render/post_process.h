// Post-processing: a profile of colour settings applied to the whole frame in one full-screen
// pass, and the volumes that choose it. A camera with a disabled PostProcessLayer skips the pass
// (the menu's post-processing switch).
#pragma once

#include "platform/core/component.h"
#include "platform/scene/data_asset.h"

// A data asset ("postprocess/city.profile.json") or inline in a volume.
struct PostProcessProfile {
    float exposure = 0;    // stops: each +1 doubles the light
    float saturation = 0;  // -100 grey .. 0 as is .. 100 twice as vivid
    float contrast = 0;    // -100 flat .. 0 as is .. 100 twice the contrast
    float vignette = 0;    // 0 none .. 1 dark corners
};

class PostProcessVolume : public Component {
  public:
    bool isGlobal = true;  // the only kind there is: it applies wherever the camera is
    float weight = 1;      // 0..1 blend from neutral to the profile
    float priority = 0;    // the highest-priority active volume wins
    // Scene data names a profile asset ("sharedProfile"), or writes one inline ("settings"),
    // which is used when no asset is named.
    DataAsset<PostProcessProfile> sharedProfile;
    PostProcessProfile settings;

    // A profile set at run time (a cutscene track's clip) wins over the configured one until
    // cleared (profile.reset()).
    DataAsset<PostProcessProfile> profile;

    // What this volume applies right now.
    const PostProcessProfile& EffectiveProfile() const {
        if (profile) return *profile;
        return sharedProfile ? *sharedProfile : settings;
    }
};

// On the camera: the switch for its post-processing (enabled by default).
class PostProcessLayer : public Component {};

class Camera;
class World;

// The profile a frame seen through `camera` gets: the winning volume's, weighted from neutral;
// neutral when no volume is active or the camera's PostProcessLayer is disabled. `active` says
// whether anything differs from neutral (the pass can be skipped).
PostProcessProfile ResolvePostProcess(const World& world, const Camera* camera, bool& active);
