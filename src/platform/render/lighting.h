// The light a scene is lit by: one directional light (the sun or a studio key light) and the
// scene's render settings (ambient light, sky and distance fog), both plain components in scene
// data so each scene sets its own mood.
#pragma once

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

class World;

// A directional light shining along its object's forward axis.
class Light : public Component {
  public:
    Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1;  // [>= 0]
    // A shadow map from this light over the part of the world in front of the eye.
    bool shadows = false;
    float shadowStrength = 0.7f;  // how much of the direct light a shadow takes [0..1]
    float shadowDistance = 90;    // metres in front of the eye the map covers [> 0]
};

// Ambient light, the sky behind everything, and linear fog between two distances from the eye.
class RenderSettings : public Component {
  public:
    Color ambientLight{0.35f, 0.38f, 0.45f, 1};
    Color skyColor{0.53f, 0.70f, 0.88f, 1};
    bool fog = true;
    Color fogColor{0.62f, 0.72f, 0.82f, 1};
    float fogStartDistance = 120;  // metres from the eye where fog begins [>= 0]
    float fogEndDistance = 450;    // metres where it covers everything [> start]
};

// What the renderer lights one frame with, resolved from the loaded scenes.
struct SceneLighting {
    vec3 lightDirection{0.3f, -0.8f, 0.5f};  // unit, the way the light travels
    Color lightColor{1, 1, 1, 1};            // colour times intensity
    Color ambient{0.35f, 0.38f, 0.45f, 1};
    Color sky{0.53f, 0.70f, 0.88f, 1};
    bool fog = false;
    Color fogColor{0.62f, 0.72f, 0.82f, 1};
    float fogStart = 120, fogEnd = 450;
    bool shadows = false;
    float shadowStrength = 0;
    float shadowDistance = 90;
};

// The first active, enabled Light and RenderSettings of the loaded scenes (the active scene's
// first when several are loaded); defaults where there is none, so a bare scene is still lit.
SceneLighting ResolveLighting(const World& world);
