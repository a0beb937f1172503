// Camera rigs and orbit rigs.
#include "platform/camera/virtual_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"
#include "platform/input/touch_controls.h"
#include "platform/physics/physics.h"

std::vector<VirtualCamera*> VirtualCamera::active_;
uint64_t VirtualCamera::activations_ = 0;

CameraState Lerp(const CameraState& a, const CameraState& b, float t) {
    return {math::Lerp(a.position, b.position, t), math::Slerp(a.rotation, b.rotation, t),
            math::Lerp(a.fieldOfView, b.fieldOfView, t)};
}

void VirtualCamera::OnEnable() {
    activationOrder_ = ++activations_;
    haveFollowPoint_ = false;
    active_.push_back(this);
}

void VirtualCamera::OnDisable() {
    std::erase(active_, this);
}

vec3 VirtualCamera::FollowPoint(float dt, bool snap) {
    const Transform* follow = Follow.get();
    if (!follow) return transform().position();
    const vec3 goal = follow->position();
    if (snap || !haveFollowPoint_ || followDamping <= 0) {
        dampedFollow_ = goal;
    } else {
        // Frame-rate independent: the same share of the gap closes per second whatever the step.
        const float k = 1 - std::exp(-dt * 4.6f / followDamping);  // ~99% in followDamping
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
    if (glm::dot(dir, dir) > 1e-8f)
        t.SetPositionAndRotation(position, math::LookRotation(dir));
    else
        t.SetPosition(position);
}

void VirtualCamera::UpdateRig(float dt, bool snap) {
    if (Follow.get()) {
        const vec3 p = FollowPoint(dt, snap) + followOffset;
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
    if (!m_InputAxisName.empty())
        if (TouchControls* in = TouchControls::Current())
            m_InputAxisValue = in->GetAxis(m_InputAxisName);
    const bool invert = m_InvertInput != m_PlayerInvert;
    const float input = std::clamp(m_InputAxisValue, -1.0f, 1.0f) * (invert ? -1 : 1);
    const float scale = std::isfinite(m_SpeedScale) ? std::clamp(m_SpeedScale, 0.0f, 10.0f) : 1;
    Value += input * m_MaxSpeed * scale * dt;
    Normalize();
}

void AxisState::Normalize() {
    if (!std::isfinite(Value)) Value = m_MinValue;
    const float span = m_MaxValue - m_MinValue;
    if (m_Wrap && span > 0) {
        Value = m_MinValue + std::fmod(Value - m_MinValue, span);
        if (Value < m_MinValue) Value += span;
    } else {
        Value =
            std::clamp(Value, std::min(m_MinValue, m_MaxValue), std::max(m_MinValue, m_MaxValue));
    }
}

OrbitCamera::OrbitCamera() {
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
    const float t = y < 0.5f ? y * 2 : (y - 0.5f) * 2;
    return {math::Lerp(a.m_Height, b.m_Height, t), math::Lerp(a.m_Radius, b.m_Radius, t)};
}

void OrbitCamera::UpdateRig(float dt, bool snap) {
    m_XAxis.Update(dt);
    m_YAxis.Update(dt);
    const Transform* follow = Follow.get();
    if (!follow) return;
    bool held = std::abs(m_XAxis.m_InputAxisValue) > 1e-3f;
    if (const TouchControls* in = TouchControls::Current())
        for (const std::string& axis : recenterHeldBy)
            held = held || std::abs(in->GetAxis(axis)) > 1e-3f;
    headingIdle_ = held ? 0 : headingIdle_ + dt;
    if (recenterHeading && headingIdle_ >= recenterWait) {
        const vec3 f = follow->forward();
        if (f.x * f.x + f.z * f.z > 1e-6f) {
            const float goal = std::atan2(f.x, f.z) * math::kRad2Deg;
            float gap = std::fmod(goal - m_XAxis.Value + 540.0f, 360.0f) - 180.0f;
            const float k = snap || recenterTime <= 0 ? 1 : 1 - std::exp(-dt * 3 / recenterTime);
            m_XAxis.Value += gap * k;
            m_XAxis.Normalize();
        }
    }
    const vec3 center = FollowPoint(dt, snap);
    const OrbitRing ring = RingAt(m_YAxis.Value);
    const float h = m_XAxis.Value * math::kDeg2Rad;
    const vec3 heading{std::sin(h), 0, std::cos(h)};
    const Transform* look = LookAt.get();
    const vec3 aim = (look ? look->position() : center) + lookAtOffset;
    const vec3 wanted = center - heading * ring.m_Radius + math::kUp * ring.m_Height;
    Face(OutOfBodies(Placed(aim, wanted), aim), aim);
}

vec3 OrbitCamera::Placed(vec3 aim, vec3 wanted) const {
    vec3 best = Unblocked(aim, wanted);
    if (minDistance <= 0 || glm::length(best - aim) >= minDistance) return best;
    const vec3 along = wanted - aim;
    const float length = std::max(glm::length(along), minDistance);
    vec3 flat{along.x, 0, along.z};
    if (glm::length(flat) < 1e-4f) flat = -transform().forward();
    flat.y = 0;
    flat = glm::length(flat) < 1e-4f ? vec3{0, 0, -1} : glm::normalize(flat);
    float pitch = std::atan2(along.y, glm::length(vec3{along.x, 0, along.z}));
    // Up over the target in steps, as a player would crane to see past a wall behind the ape.
    const float top = 85 * math::kDeg2Rad, step = 10 * math::kDeg2Rad;
    while (pitch < top) {
        pitch = std::min(top, pitch + step);
        const vec3 dir = flat * std::cos(pitch) + math::kUp * std::sin(pitch);
        const vec3 p = Unblocked(aim, aim + dir * length);
        if (glm::length(p - aim) > glm::length(best - aim)) best = p;
        if (glm::length(p - aim) >= minDistance) return p;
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
            if (gap >= keep) continue;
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
                for (int i = 0; i < 40 && glm::length(Physics::ClosestPoint(*c, p) - p) < 1e-4f;
                     ++i)
                    p += away * 0.25f;
                position = p + away * keep;
            } else {
                position = near + away / gap * keep;
            }
            moved = true;
        }
        if (!moved) break;
    }
    return position;
}

vec3 OrbitCamera::Unblocked(vec3 aim, vec3 wanted) const {
    if (collideAgainst.value == 0) return wanted;
    const vec3 along = wanted - aim;
    const float length = glm::length(along);
    if (length < 1e-4f) return wanted;
    const vec3 dir = along / length;
    RaycastHit hit;
    if (!Physics::Raycast(aim, dir, hit, length + cameraRadius, collideAgainst,
                          QueryTriggerInteraction::Ignore))
        return wanted;
    return aim + dir * std::max(0.0f, std::min(length, hit.distance - cameraRadius));
}
