// A fighting character's melee volume: it follows its transform and, while open, hands the current
// attack's hit record to every damage receiver it overlaps in each physics step.
#pragma once

#include <vector>

#include "game/combat/hit_data.h"
#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/debug_draw.h"
#include "platform/physics/layer_mask.h"

class Collider;

enum class ColliderState { Closed = 0, Open = 1, Colliding = 2 };

class HitBox : public Component, public IDebugDrawable {
  public:
    vec3 BoxPosition{0};  // centre offset along right, up, forward, in world units (no scale)
    vec3 BoxRotation{0};  // Euler degrees applied after the transform's rotation
    vec3 BoxSize{0};      // half extents along the box's own axes
    LayerMask mask;       // layers that can be hit
    bool useSphere = false;
    float Sphereradius = 0;  // metres; animation events grow it and reset it
    bool Debuging = false;   // shows the volume in the state's colour in the debug overlay
    Color inactiveColor{1, 1, 1, 1};
    Color collisionOpenColor{1, 1, 0, 1};
    Color collidingColor{1, 0, 0, 1};

    HitData hitData;  // handed over by CombatMechanics::InitHitBox, never configured
    ColliderState _state = ColliderState::Closed;
    float DefaulRadius = 0;  // the sphere radius at start

    void Start() override;
    void FixedUpdate() override;

    void startCheckingCollision() { _state = ColliderState::Open; }
    void stopCheckingCollision() { _state = ColliderState::Closed; }
    void SetRadius(float hitBoxradiusIncrement) { Sphereradius += hitBoxradiusIncrement; }
    void ResetRadius() { Sphereradius = DefaulRadius; }
    void Initialized();
    // The physics-step query; does nothing while closed.
    void HitBoxUpdate();

    // The volume in its state's colour, when the overlay shows hit boxes or this one is Debuging.
    void DrawDebug(unsigned layers, DebugLines& out) const override;

    // The volume of the last tracking step, world space.
    vec3 boxCenter() const { return center_; }
    quat boxRotation() const { return rotation_; }
    IDamageAble* OwnHurtBox() const { return ownHurtBox_.get(); }

  private:
    void Track();
    void Volume(vec3& center, quat& rotation) const;

    vec3 center_{0};
    quat rotation_{math::kIdentity};
    Ref<IDamageAble> ownHurtBox_;
    std::vector<Collider*> found_;  // reused every step
};

// The first damage receiver on `o` or its ancestors, with the component that carries it.
IDamageAble* FindDamageAble(SceneObject& o, Component** carrier = nullptr);
