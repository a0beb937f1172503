// Camera rigs and orbit rigs.
#include "platform/camera/virtual_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/touch_controls.h"
#include "platform/physics/physics.h"

// Moves camera rigs each update and hands their pose out as a CameraState. An UpdateRig writes the
// rig's own transform through Face, and State reads it back, so State is current only after
// UpdateRig has run. The orbit rig turns input axes into a ring point, swings round walls, eases
// its distance to the aim and is last pushed out of bodies. The clear-view rig searches for one
// unobstructed place per target and then only turns. Enabled rigs share a static list and a
// growing activation counter.
std::vector<VirtualCamera*> VirtualCamera::active_;
uint64_t VirtualCamera::activations_ = 0;

CameraState Lerp(const CameraState& a, const CameraState& b, float t) {
    return {math::Lerp(a.position, b.position, t), math::Slerp(a.rotation, b.rotation, t),
            math::Lerp(a.fieldOfView, b.fieldOfView, t)};
}

// Either object may be the ancestor, so a hit on a limb matches its root and the reverse. Two
// siblings under one parent do not match.
bool SameBody(const SceneObject& a, const SceneObject& b) {
    return &a == &b || a.transform().IsChildOf(&b.transform()) ||
           b.transform().IsChildOf(&a.transform());
}

void VirtualCamera::OnEnable() {
    activationOrder_ = ++activations_;
    // Makes the next FollowPoint start at the target instead of gliding from where the rig was
    // last used.
    haveFollowPoint_ = false;
    active_.push_back(this);
}

void VirtualCamera::OnDisable() {
    std::erase(active_, this);
}

// Each call advances the damping, so a second call in the same update would close the gap twice.
vec3 VirtualCamera::FollowPoint(float dt, bool snap) {
    const Transform* follow = Follow.get();
    if (!follow) return transform().position();
    const vec3 goal = follow->position();
    if (snap || !haveFollowPoint_ || followDamping <= 0) {
        dampedFollow_ = goal;
    } else {
        // Frame-rate independent: the same share of the gap closes per second whatever the step.
        const float k = 1 - std::exp(-dt * 4.6f / followDamping);  // ~99% in followDamping
        // With followDamping 0.5 and dt 0.1, k is 1 - e^-0.92, about 0.6 of the gap.
        dampedFollow_ += (goal - dampedFollow_) * k;
    }
    haveFollowPoint_ = true;
    return dampedFollow_;
}

void VirtualCamera::Face(vec3 position, vec3 fallbackTarget) {
    Transform& t = transform();
    const Transform* look = LookAt.get();
    const vec3 target = look ? look->position() + lookAtOffset : fallbackTarget;
    const vec3 dir = target - position;
    // With the target on top of the camera there is no direction to turn to, so the old rotation
    // stays.
    if (glm::dot(dir, dir) > 1e-8f)
        t.SetPositionAndRotation(position, math::LookRotation(dir));
    else
        t.SetPosition(position);
}

void VirtualCamera::UpdateRig(float dt, bool snap) {
    if (Follow.get()) {
        const vec3 p = FollowPoint(dt, snap) + followOffset;
        // Without a LookAt the fallback lies straight ahead, which keeps the viewing direction.
        Face(p, p + transform().forward());
    } else if (LookAt.get()) {
        Face(transform().position(), transform().position() + transform().forward());
    }
}

CameraState VirtualCamera::State() const {
    const Transform& t = transform();
    return {t.position(), t.rotation(), fieldOfView};
}

void AxisState::Update(float dt) {
    // With no axis name or no touch controls, m_InputAxisValue keeps its value and still drives
    // the axis.
    if (!m_InputAxisName.empty())
        if (TouchControls* in = TouchControls::Current())
            m_InputAxisValue = in->GetAxis(m_InputAxisName);
    // The two flags cancel out when both are set.
    const bool invert = m_InvertInput != m_PlayerInvert;
    const float input = std::clamp(m_InputAxisValue, -1.0f, 1.0f) * (invert ? -1 : 1);
    const float scale = std::isfinite(m_SpeedScale) ? std::clamp(m_SpeedScale, 0.0f, 10.0f) : 1;
    Value += input * m_MaxSpeed * scale * dt;
    Normalize();
}

void AxisState::Normalize() {
    // NaN would pass through both fmod and clamp and stay in Value for good.
    if (!std::isfinite(Value)) Value = m_MinValue;
    const float span = m_MaxValue - m_MinValue;
    if (m_Wrap && span > 0) {
        // fmod keeps the sign of its dividend, hence the added span below. In a range of -180 to
        // 180, 190 becomes -170, while -190 first gives -190 and then 170.
        Value = m_MinValue + std::fmod(Value - m_MinValue, span);
        if (Value < m_MinValue) Value += span;
    } else {
        // std::clamp needs its low bound first, and the limits may be given in reverse.
        Value =
            std::clamp(Value, std::min(m_MinValue, m_MaxValue), std::max(m_MinValue, m_MaxValue));
    }
}

OrbitCamera::OrbitCamera() {
    // The vertical axis runs from 0 (bottom ring) through 0.5 (middle) to 1 (top) and stops at the
    // ends.
    m_YAxis.Value = 0.5f;
    m_YAxis.m_MaxSpeed = 2;
    m_YAxis.m_MinValue = 0;
    m_YAxis.m_MaxValue = 1;
    m_YAxis.m_Wrap = false;
    m_YAxis.m_InvertInput = true;  // dragging up lowers the camera to look up, as players expect
}

OrbitRing OrbitCamera::RingAt(float y) const {
    y = std::clamp(y, 0.0f, 1.0f);
    const OrbitRing& a = y < 0.5f ? BottomRig : MiddleRig;
    const OrbitRing& b = y < 0.5f ? MiddleRig : TopRig;
    // Each half of the range is stretched to 0..1: y = 0.75 gives t = 0.5, halfway from middle to
    // top.
    const float t = y < 0.5f ? y * 2 : (y - 0.5f) * 2;
    return {math::Lerp(a.m_Height, b.m_Height, t), math::Lerp(a.m_Radius, b.m_Radius, t)};
}

void OrbitCamera::UpdateRig(float dt, bool snap) {
    m_XAxis.Update(dt);
    m_YAxis.Update(dt);
    const Transform* follow = Follow.get();
    // The axes have already moved, so input counts even while there is no target to orbit.
    if (!follow) return;
    bool held = std::abs(m_XAxis.m_InputAxisValue) > 1e-3f;
    if (const TouchControls* in = TouchControls::Current())
        for (const std::string& axis : recenterHeldBy)
            held = held || std::abs(in->GetAxis(axis)) > 1e-3f;
    headingIdle_ = held ? 0 : headingIdle_ + dt;
    if (recenterHeading && headingIdle_ >= recenterWait) {
        const vec3 f = follow->forward();
        // A target facing straight up or down has no heading to recenter on.
        if (f.x * f.x + f.z * f.z > 1e-6f) {
            const float goal = std::atan2(f.x, f.z) * math::kRad2Deg;
            // The shortest signed turn: from -170 to a goal of 170, 880 mod 360 is 160, less 180
            // gives -20 rather than +340.
            float gap = std::fmod(goal - m_XAxis.Value + 540.0f, 360.0f) - 180.0f;
            const float k = snap || recenterTime <= 0 ? 1 : 1 - std::exp(-dt * 3 / recenterTime);
            m_XAxis.Value += gap * k;
            m_XAxis.Normalize();
        }
    }
    const vec3 center = FollowPoint(dt, snap);
    const OrbitRing ring = RingAt(m_YAxis.Value);
    const Transform* look = LookAt.get();
    const vec3 aim = (look ? look->position() : center) + lookAtOffset;
    const float swingGoal = SwingGoal(center, aim, ring);
    // A negative distance_ means nothing to ease from yet. The goal below is at least 0, so this
    // holds only until the first placement; swing_ must be set before distance_ changes.
    if (snap || distance_ < 0) {
        swing_ = swingGoal;
    } else {
        // Caps the eased swing at swingSpeed degrees per second. A negative speed counts as 0,
        // which keeps the clamp bounds in order.
        const float most = std::max(0.0f, swingSpeed) * dt;
        swing_ += std::clamp((swingGoal - swing_) * (1 - std::exp(-dt * 6)), -most, most);
    }
    const vec3 wanted = RingPoint(center, ring, swing_);
    const vec3 along = wanted - aim;
    const float full = glm::length(along);
    const vec3 dir = full > 1e-4f ? along / full : -transform().forward();
    float clear = ClearShare(aim, wanted);
    // On the way to a clear heading the camera keeps its distance and swings through what is in
    // between (the occluder fade shows it through), instead of diving in and out round a corner.
    if (std::abs(swingGoal - swing_) > 1)
        clear = std::max(clear, ClearShare(aim, RingPoint(center, ring, swingGoal)));
    // minDistance wins over a wall but never pushes past the ring: with full 6, clear 0.1 and
    // minDistance 1 the goal is 1, not 0.6.
    const float goal = std::min(full, std::max(clear * full, minDistance));
    if (snap || distance_ < 0) {
        distance_ = goal;
    } else {
        // In front of a wall the camera comes in quickly and goes back out gently.
        const float time = goal < distance_ ? pullInTime : easeOutTime;
        // Closes about 95% of the gap in `time` seconds, since e^-3 is about 0.05.
        distance_ =
            time <= 0 ? goal : distance_ + (goal - distance_) * (1 - std::exp(-dt * 3 / time));
    }
    // The push out of bodies is not stored in distance_, so the easing continues undisturbed next
    // update.
    Face(OutOfBodies(aim + dir * distance_, aim), aim);
}

vec3 OrbitCamera::RingPoint(vec3 center, const OrbitRing& ring, float offset) const {
    const float h = (m_XAxis.Value + offset) * math::kDeg2Rad;
    const vec3 heading{std::sin(h), 0, std::cos(h)};
    // The camera sits behind the heading: at 90 degrees, radius 5 and height 2 it stands at (-5,
    // 2, 0) from the center.
    return center - heading * ring.m_Radius + math::kUp * ring.m_Height;
}

float OrbitCamera::ClearShare(vec3 aim, vec3 wanted) const {
    const float full = glm::length(wanted - aim);
    return full < 1e-4f ? 1.0f : ClearLength(aim, wanted) / full;
}

// Returns degrees to add to the player's heading, 0 when that heading is already at least 98%
// clear.
float OrbitCamera::SwingGoal(vec3 center, vec3 aim, const OrbitRing& ring) const {
    if (swingLimit <= 0 || collideAgainst.value == 0) return 0;
    const auto clearShare = [&](float offset) {
        return ClearShare(aim, RingPoint(center, ring, offset));
    };
    float best = 0, bestShare = clearShare(0);
    if (bestShare >= 0.98f) return 0;
    // Outward in steps, the side it is already swung to first, so it does not flip sides.
    const float step = 10, side = swing_ < 0 ? -1.0f : 1.0f;
    for (float k = step; k <= swingLimit + 1e-3f; k += step) {
        // With swing_ below 0 the order is -10, 10, -20, 20 and so on.
        for (const float offset : {side * k, -side * k}) {
            const float share = clearShare(offset);
            // One step past the first clear heading, when that is clear too: the view keeps
            // off the corner instead of grazing it as the target moves.
            if (share >= 0.98f)
                return k + step <= swingLimit + 1e-3f &&
                               clearShare(offset + std::copysign(step, offset)) >= 0.98f
                           ? offset + std::copysign(step, offset)
                           : offset;
            // A partly blocked heading must be better by a tenth of the full length, so small
            // gains do not swing the view.
            if (share > bestShare + 0.1f) {
                best = offset;
                bestShare = share;
            }
        }
    }
    return best;
}

vec3 OrbitCamera::OutOfBodies(vec3 position, vec3 aim) const {
    if (avoidBodies.value == 0) return position;
    const float keep = cameraRadius + bodyClearance;
    // A few rounds: pushing out of one body may bring the camera into another.
    for (int round = 0; round < 4; ++round) {
        Physics::OverlapSphere(position, keep, overlaps_, avoidBodies.value);
        bool moved = false;
        for (Collider* c : overlaps_) {
            if (c->isTrigger) continue;
            const vec3 near = Physics::ClosestPoint(*c, position);
            vec3 away = position - near;
            float gap = glm::length(away);
            // An earlier push in this round may already have cleared this collider, as overlaps_
            // was gathered before it.
            if (gap >= keep) continue;
            // The closest point to a position inside a collider is that position itself, so it
            // gives no direction.
            if (gap < 1e-4f) {
                // Inside: leave along the line from the body's middle, flattened, else back
                // toward where the camera looks from.
                away = position - c->transform().position();
                away.y = 0;
                if (glm::length(away) < 1e-4f) away = position - aim;
                if (glm::length(away) < 1e-4f) away = -transform().forward();
                away = glm::normalize(away);
                // Walk out until the closest point is no longer the camera itself.
                vec3 p = position;
                // At most 40 steps of 0.25, so the walk ends after 10 metres even in a larger
                // body.
                for (int i = 0; i < 40 && glm::length(Physics::ClosestPoint(*c, p) - p) < 1e-4f;
                     ++i)
                    p += away * 0.25f;
                position = p + away * keep;
            } else {
                // With keep 0.5 and gap 0.2 the camera moves 0.3 further from the surface.
                position = near + away / gap * keep;
            }
            moved = true;
        }
        if (!moved) break;
    }
    return position;
}

// The ray runs cameraRadius past the wanted point and the hit is shortened by the same amount,
// which keeps the camera's own size off the wall. For length 6 and radius 0.3, a hit at 4 gives
// 3.7 and one at 6.2 gives 5.9.
float OrbitCamera::ClearLength(vec3 aim, vec3 wanted) const {
    const vec3 along = wanted - aim;
    const float length = glm::length(along);
    if (collideAgainst.value == 0 || length < 1e-4f) return length;
    RaycastHit hit;
    if (!Physics::Raycast(aim, along / length, hit, length + cameraRadius, collideAgainst,
                          QueryTriggerInteraction::Ignore))
        return length;
    return std::max(0.0f, std::min(length, hit.distance - cameraRadius));
}

void ClearViewCamera::Awake() {
    overlaps_.reserve(32);
}

void ClearViewCamera::OnEnable() {
    // The base call enters the rig in the active list and gives it its activation order.
    VirtualCamera::OnEnable();
    placedFor_.reset();  // every shot picks its place afresh
}

void ClearViewCamera::UpdateRig(float, bool) {
    const Transform* look = LookAt.get();
    if (!look) return;
    const vec3 aim = look->position() + lookAtOffset;
    // The place is kept while LookAt stays the same, even if the target moves; only the rotation
    // follows it.
    if (placedFor_.get() != look) {
        place_ = Pick(*look, aim);
        placedFor_ = Ref<Transform>(const_cast<Transform*>(look), &look->gameObject());
    }
    Face(place_, aim);
}

// Tries headings outward from the Follow side (or from behind the present view), alternating
// sides, with three distances at each. A step of 90 gives 0, 90, -90, 180. The first spot that is
// free and sees the target wins.
vec3 ClearViewCamera::Pick(const Transform& target, vec3 aim) const {
    const vec3 base = target.position();
    vec3 toward = Follow.get() ? Follow.get()->position() - base : -transform().forward();
    toward.y = 0;
    if (glm::length(toward) < 1e-3f) toward = {0, 0, -1};
    const float start = std::atan2(toward.x, toward.z) * math::kRad2Deg;
    const auto spot = [&](float heading, float share) {
        const float h = heading * math::kDeg2Rad;
        return base + vec3{std::sin(h), 0, std::cos(h)} * viewDistance * share +
               math::kUp * viewHeight;
    };
    // The lower bound keeps a zero or negative searchStep from looping forever.
    const float step = std::clamp(searchStep, 1.0f, 180.0f);
    for (float k = 0; k <= 180 + 1e-3f; k += step) {
        for (const float side : {1.0f, -1.0f}) {
            if (side < 0 && (k == 0 || k >= 180 - 1e-3f)) continue;  // the same heading twice
            for (const float share : {1.0f, 0.75f, 0.55f}) {
                const vec3 eye = spot(start + side * k, share);
                if (collideAgainst.value != 0 &&
                    Physics::OverlapSphere(eye, cameraRadius, overlaps_, collideAgainst.value) > 0)
                    continue;
                if (SeesTarget(eye, aim, target.gameObject())) return eye;
            }
        }
    }
    return spot(start, 1);  // nowhere clear: the occluder fade shows the way through
}

// The middle and both sides of the target must be visible; one blocked ray rejects the spot.
bool ClearViewCamera::SeesTarget(vec3 eye, vec3 aim, const SceneObject& target) const {
    if (collideAgainst.value == 0) return true;
    vec3 side = glm::cross(math::kUp, aim - eye);
    // Looking straight up or down leaves no sideways direction, so all three rays go to the aim
    // point.
    side = glm::length(side) > 1e-4f ? glm::normalize(side) * targetRadius : vec3{0};
    for (const vec3 to : {aim, aim + side, aim - side}) {
        const vec3 along = to - eye;
        const float length = glm::length(along);
        if (length < 1e-4f) continue;
        RaycastHit hit;
        // Hitting the target's own body means the ray arrived, so it does not count as blocked.
        if (Physics::Raycast(eye, along / length, hit, length, collideAgainst,
                             QueryTriggerInteraction::Ignore) &&
            hit.collider && !SameBody(hit.collider->gameObject(), target))
            return false;
    }
    return true;
}
