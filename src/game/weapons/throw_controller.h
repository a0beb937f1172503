// The axe thrower on the player character: one button throws the axe from the hand (the throw
// animation lets go of it through an animation event) and, once it has left the hand, calls it
// back along a curve to the hand, where it is caught.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/sequence/sequence.h"

class Animator;
class ImpulseSource;
class OrbitCamera;
class Rigidbody;
class Transform;
class WeaponAxe;

class ThrowController : public Component {
  public:
    // Share of the return curve flown per second: every recall takes 1/1.5 s, near or far.
    static constexpr float kReturnSpeed = 1.5f;
    // Seconds after a catch before the HUD shows the axe ready again.
    static constexpr float kHudSwapDelay = 1.5f;

    Ref<Animator> animator;
    Ref<Rigidbody> weaponRb;
    Ref<WeaponAxe> weaponScript;
    float returnTime = 0;  // progress along the return curve, 0..1
    vec3 origLocPos{0};    // the axe's pose in the hand, as authored
    vec3 origLocRot{0};    // Euler degrees
    vec3 pullPosition{0};  // world point the current recall started from
    Ref<Transform> weapon;
    Ref<Transform> hand;        // holds the axe; the end of the return curve
    Ref<Transform> spine;       // a scene-data setting the thrower does not use
    Ref<Transform> curvePoint;  // control point of the return curve
    float throwPower = 30;      // forward impulse of a throw (newton seconds)
    float cameraZoomOffset = 0.3f;
    bool walking = true;
    bool aiming = false;
    bool hasWeapon = true;  // the axe is in the hand
    bool pulling = false;   // a recall flight is under way
    Ref<OrbitCamera> virtualCamera;
    Ref<ImpulseSource> impulseSource;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The axe button: throws while the axe is in the hand, else calls it back.
    void AxeThrowButton();
    // The throw animation's moment of release.
    void WeaponThrow();
    void WeaponStartPull();
    void WeaponCatch();
    // The quadratic Bezier curve through p0 and p2 pulled toward p1.
    static vec3 GetQuadraticCurvePoint(float t, vec3 p0, vec3 p1, vec3 p2);
    TimedSequence backAxeAndHand();

  private:
    // Whether the scene data gave the parts a throw and a recall need; says what is missing once.
    bool Ready();
    bool reported_ = false;
    bool inHandTrigger_ = true;  // the axe's collider in the hand, as authored
    bool hidCursor_ = false;
};
