// The see-through occluder: a building standing between the camera and what the live rig looks
// at (or around the camera itself) fades to a faint glass while it is in the way and comes back
// once it is not, so a wall never hides the ape and the view never has to crane over it. Clouds
// of particles (collapse dust) rising in the line of sight thin out the same way.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/layer_mask.h"

class Collider;
class ParticleSystem;
class Renderer;
class SceneObject;

class OccluderFade : public Component {
  public:
    LayerMask occluders;        // what may fade (buildings); empty: nothing does
    float fadedAlpha = 0.25f;   // the opacity of an occluder while it is in the way
    float fadeTime = 0.3f;      // real seconds of a fade out or back in
    float targetRadius = 1.5f;  // metres either side of the aim point the view must see
    float eyeRadius = 0.5f;     // an occluder this near the camera fades too
    // A particle system whose emitter is this near the line of sight (across the ground, as dust
    // rises) thins to cloudAlpha: puffs stack, so a cloud needs less than a wall. 0 leaves
    // particles alone.
    float cloudRadius = 0;
    float cloudAlpha = 0.1f;

    // Room for the occluders and clouds of a busy view, made before the first one fades.
    void Awake() override;
    void LateUpdate() override;
    // Every faded occluder gets its own look back at once.
    void OnDisable() override;

    // How faded `object` is now: 0 as authored, 1 at fadedAlpha.
    float FadeOf(const SceneObject& object) const;

  private:
    struct Faded {
        Ref<SceneObject> object;
        float fade = 0;
        bool blocking = false;
        struct Part {
            Ref<Renderer> renderer;
            size_t material;
            float restAlpha;
        };
        std::vector<Part> parts;
    };
    // The aim point of the brain's live rig beside this component; false without one.
    bool Aim(vec3& aim, const SceneObject*& looked) const;
    // Marks what stands on the line from `from` to `to`; for a side ray (`beside`: the aim
    // point) not what stands right beside the aim point.
    void MarkOnLine(vec3 from, vec3 to, const SceneObject* looked, const vec3* beside);
    void Mark(Collider& c, const SceneObject* looked);
    void Apply(Faded& f) const;
    void MarkClouds(vec3 eye, vec3 aim);

    struct Cloud {
        Ref<ParticleSystem> system;
        float fade = 0;
        bool blocking = false;
    };
    // The opacity `fade` of the way to `faded` gives.
    static float Opacity(float fade, float faded);

    std::vector<Faded> faded_;
    std::vector<Cloud> clouds_;
    std::vector<Collider*> overlaps_;   // scratch, kept between frames
    std::vector<Renderer*> renderers_;  // scratch, kept between frames
    // Records of buildings faded back, kept with their lists' room for the next one.
    std::vector<Faded> spare_;
};
