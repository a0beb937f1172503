// The lizard monster's fire breath: a beam from its mouth to whatever it looks at on the aimed
// layers, with a flash where it lands; hidden when nothing is in front of the mouth. The beam
// only shows: the monster's bites and blows do the harm.
#pragma once

#include "game/levels/shell_pool.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/layer_mask.h"

class LineRenderer;
class ParticleSystem;
class Registry;
class SceneObject;
class Transform;

class VorgathFire : public Component {
  public:
    Ref<Transform> camera;             // the camera brain's transform; kept, not used
    LayerMask aim;                     // what the beam stops at
    int RaycastRange = 0;              // metres of beam
    Ref<SceneObject> MouthPoint;       // origin and direction of the beam
    Ref<LineRenderer> Line;            // the beam
    Ref<ParticleSystem> hitparticles;  // the flash template, copied where the beam lands

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void Fire(float time);

  private:
    // A flash lands every frame the beam hits and lives 0.3 s: its copies come back.
    ObjectPool flashes_;
};

void RegisterVorgathFireTypes(Registry& r);
