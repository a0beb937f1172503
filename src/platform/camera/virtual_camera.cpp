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
    const float input = std::clamp(m_InputAxisValue, -1.0f, 1.0f) * (m_InvertInput ? -1 : 1);
    Value += input * m_MaxSpeed * dt;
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
    if (!Follow.get()) return;
    const vec3 center = FollowPoint(dt, snap);
    const OrbitRing ring = RingAt(m_YAxis.Value);
    const float h = m_XAxis.Value * math::kDeg2Rad;
    const vec3 heading{std::sin(h), 0, std::cos(h)};
    const Transform* look = LookAt.get();
    const vec3 aim = (look ? look->position() : center) + lookAtOffset;
    Face(Unblocked(aim, center - heading * ring.m_Radius + math::kUp * ring.m_Height), aim);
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
