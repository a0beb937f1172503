// Camera rigs: a VirtualCamera places a view (position, rotation, field of view) for the brain to
// show; the live one is the active rig of highest Priority. OrbitCamera circles its Follow target
// on a horizontal heading axis and a vertical axis between a bottom, middle and top ring.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/layer_mask.h"

class Collider;
class SceneObject;
class Transform;

// Whether two objects are one body: the same object, or one inside the other.
bool SameBody(const SceneObject& a, const SceneObject& b);

// What the brain blends: the pose and lens of a view.
struct CameraState {
    vec3 position{0};
    quat rotation{math::kIdentity};
    float fieldOfView = 60;  // vertical, degrees
};
CameraState Lerp(const CameraState& a, const CameraState& b, float t);

class VirtualCamera : public Component {
  public:
    int Priority = 10;            // the live rig is the active one with the highest
    Ref<Transform> Follow;        // the rig keeps `followOffset` from it
    Ref<Transform> LookAt;        // the rig faces it; without one it keeps its own rotation
    float fieldOfView = 40;       // vertical, degrees
    vec3 followOffset{0, 2, -6};  // metres from Follow, in world axes
    float followDamping = 0;      // seconds to close most of a gap to the target; 0 is rigid
    vec3 lookAtOffset{0};         // metres above (in world axes) the LookAt target to aim at:
                                  // a giant's transform sits at its feet

    void OnEnable() override;
    void OnDisable() override;

    // Moves the rig for `dt` seconds of the brain's clock. `snap` (the rig just went live) skips
    // damping so a shot never opens on a stale position.
    virtual void UpdateRig(float dt, bool snap);
    CameraState State() const;

    // Increases each time a rig is activated: the most recent wins a tie of priorities.
    uint64_t activationOrder() const { return activationOrder_; }
    // Every active, enabled rig of every world.
    static const std::vector<VirtualCamera*>& Active() { return active_; }

  protected:
    // Where the rig's target point is this step: Follow's position, damped.
    vec3 FollowPoint(float dt, bool snap);
    void Face(vec3 position, vec3 fallbackTarget);

  private:
    uint64_t activationOrder_ = 0;
    vec3 dampedFollow_{0};
    bool haveFollowPoint_ = false;
    static std::vector<VirtualCamera*> active_;
    static uint64_t activations_;
};

// One input axis of an orbit rig. With an input axis name the touch controls drive it; without
// one, code sets m_InputAxisValue.
struct AxisState {
    float Value = 0;
    float m_MaxSpeed = 300;  // units per second at full input (degrees for headings)
    std::string m_InputAxisName;
    float m_InputAxisValue = 0;  // -1..1
    bool m_InvertInput = false;
    // The player's settings on top of the rig's own: a speed multiple and a flip of the
    // inversion.
    float m_SpeedScale = 1;
    bool m_PlayerInvert = false;
    float m_MinValue = -180;
    float m_MaxValue = 180;
    bool m_Wrap = true;  // headings wrap around; other axes stop at their ends

    // Reads the named touch axis (smoothed) when there is a name, then moves Value.
    void Update(float dt);
    // Value brought into range: wrapped or clamped.
    void Normalize();
};

struct OrbitRing {
    float m_Height = 2;  // metres above the Follow target
    float m_Radius = 5;  // metres from it, horizontally
};

class OrbitCamera : public VirtualCamera {
  public:
    OrbitCamera();

    AxisState m_XAxis;  // heading in degrees: 0 looks along +z, 90 along +x
    AxisState m_YAxis;  // 0 bottom ring, 0.5 middle ring, 1 top ring
    OrbitRing TopRig{4.5f, 1.75f};
    OrbitRing MiddleRig{2.5f, 3};
    OrbitRing BottomRig{0.4f, 1.3f};
    // What the camera may not pass through (buildings, terrain): it is pulled in toward its
    // target in front of the first hit. Empty: the orbit goes through everything.
    LayerMask collideAgainst;
    float cameraRadius = 0.3f;  // metres kept between the camera and what it collides with
    // The pull-in stops this far from the aim point (metres), so it never ends up inside a
    // giant; what still stands between is left to the camera's occluder fade. 0: the pull-in may
    // go all the way.
    float minDistance = 0;
    // When something stands between the ring and the target, the camera first swings along the
    // ring to the nearest clear heading within `swingLimit` degrees of the wanted one, turning at
    // most `swingSpeed` degrees per second; it swings back once the way is clear. 0: no swing.
    float swingLimit = 0;
    float swingSpeed = 120;
    // Seconds to close most of a change of distance: pulling in in front of a wall, and easing
    // back out once it is gone. 0: at once.
    float pullInTime = 0;
    float easeOutTime = 0;
    // Bodies the camera never enters (characters): it is pushed out of their colliders to
    // `bodyClearance` metres off their surface. The followed body is one of them when its layer
    // is in the mask.
    LayerMask avoidBodies;
    float bodyClearance = 0.3f;
    // Heading recentring: once the heading input has rested `recenterWait` seconds, the heading
    // swings behind the Follow target's facing, closing most of the gap in `recenterTime`; so the
    // camera looks where the ape looks (at the tower it punches) unless the player turns it.
    // While any touch axis named in `recenterHeldBy` is pushed (the move stick), the heading
    // stays: steering stays where the thumb points instead of circling after the camera.
    bool recenterHeading = false;
    float recenterWait = 1.5f;
    float recenterTime = 1.0f;
    std::vector<std::string> recenterHeldBy;

    void UpdateRig(float dt, bool snap) override;
    // Height and radius at a vertical value.
    OrbitRing RingAt(float y) const;

  private:
    // The point of the ring at `offset` degrees from the heading, around `center`.
    vec3 RingPoint(vec3 center, const OrbitRing& ring, float offset) const;
    // How far from `aim` toward `wanted` the camera can go and keep clear of collideAgainst.
    float ClearLength(vec3 aim, vec3 wanted) const;
    // The same as a share of the whole way (1: nothing in the way).
    float ClearShare(vec3 aim, vec3 wanted) const;
    // The swing (degrees off the heading) the camera heads for: 0 when the wanted point is clear,
    // else the nearest clear one within swingLimit, else the one that lets it stay farthest out.
    float SwingGoal(vec3 center, vec3 aim, const OrbitRing& ring) const;
    // `position` moved out of every body of avoidBodies it is in or too near.
    vec3 OutOfBodies(vec3 position, vec3 aim) const;

    mutable std::vector<Collider*> overlaps_;  // scratch, kept between frames
    float headingIdle_ = 0;                    // seconds since the heading input last moved
    float swing_ = 0;                          // degrees the camera is swung off its heading
    float distance_ = -1;                      // metres from the aim point; < 0 until placed
};

// A shot of its LookAt target from a clear spot. When it goes live, or its target changes, it
// picks around the target the place `viewDistance` out and `viewHeight` up, nearest the side
// facing its Follow target (the player), from which nothing in collideAgainst hides the target and
// which is not inside anything; nearer spots on a heading are tried before the next heading. It
// holds that place and keeps facing the target as it moves (a tower sinking as it falls).
class ClearViewCamera : public VirtualCamera {
  public:
    float viewDistance = 40;   // metres out from the target's axis, horizontally
    float viewHeight = 24;     // metres above the target's position
    LayerMask collideAgainst;  // what may neither hide the target nor hold the camera
    float cameraRadius = 1;    // metres kept clear round the camera
    float targetRadius = 0;    // metres either side of the aim point that must be seen too
    float searchStep = 15;     // degrees between the headings tried

    void Awake() override;  // room for what a pick finds round a spot
    void OnEnable() override;
    void UpdateRig(float dt, bool snap) override;

  private:
    // The place for a shot of `target`.
    vec3 Pick(const Transform& target, vec3 aim) const;
    // Whether nothing but the target stands between `eye` and the aim point (and its sides).
    bool SeesTarget(vec3 eye, vec3 aim, const SceneObject& target) const;

    Ref<Transform> placedFor_;  // the target the place was picked for
    vec3 place_{0};
    mutable std::vector<Collider*> overlaps_;  // scratch, kept between shots
};
