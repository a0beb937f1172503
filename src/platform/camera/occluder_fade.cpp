// The see-through occluder.
#include "platform/camera/occluder_fade.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/camera_brain.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"

bool OccluderFade::Aim(vec3& aim, const SceneObject*& looked) const {
    const CameraBrain* brain = GetComponent<CameraBrain>();
    const VirtualCamera* rig = brain ? brain->ActiveVirtualCamera() : nullptr;
    const Transform* look = rig ? rig->LookAt.get() : nullptr;
    if (!look) return false;
    aim = look->position() + rig->lookAtOffset;
    looked = &look->gameObject();
    return true;
}

void OccluderFade::Awake() {
    constexpr size_t kOccluders = 32;  // faded at once
    constexpr size_t kClouds = 128;    // thinned at once (a battle's dust, sparks and smoke)
    constexpr size_t kReady = 8;       // records made ahead, each with room for its parts
    constexpr size_t kParts = 16;
    faded_.reserve(kOccluders);
    clouds_.reserve(kClouds);
    spare_.reserve(kOccluders);
    overlaps_.reserve(kOccluders);
    renderers_.reserve(kParts);
    while (spare_.size() < kReady) spare_.emplace_back().parts.reserve(kParts);
}

void OccluderFade::LateUpdate() {
    for (Faded& f : faded_) f.blocking = false;
    for (Cloud& c : clouds_) c.blocking = false;
    if (occluders.value != 0) {
        const vec3 eye = transform().position();
        vec3 aim;
        const SceneObject* looked = nullptr;
        if (Aim(aim, looked)) {
            // The middle and both sides of what is looked at: half a giant behind a corner is
            // still hidden.
            vec3 side = glm::cross(math::kUp, aim - eye);
            side = glm::length(side) > 1e-4f ? glm::normalize(side) * targetRadius : vec3{0};
            MarkOnLine(eye, aim, looked, nullptr);
            if (cloudRadius > 0) MarkClouds(eye, aim);
            if (targetRadius > 0) {
                MarkOnLine(eye, aim + side, looked, &aim);
                MarkOnLine(eye, aim - side, looked, &aim);
            }
        }
        if (eyeRadius > 0) {
            Physics::OverlapSphere(eye, eyeRadius, overlaps_, occluders.value);
            for (Collider* c : overlaps_) Mark(*c, looked);
        }
    }
    const float dt = Time::unscaledDeltaTime();
    const float step = fadeTime > 0 ? dt / fadeTime : 1;
    for (Faded& f : faded_) {
        f.fade = std::clamp(f.fade + (f.blocking ? step : -step), 0.0f, 1.0f);
        Apply(f);
    }
    for (size_t i = 0; i < faded_.size();) {
        if (faded_[i].fade > 0 || faded_[i].blocking) {
            ++i;
            continue;
        }
        spare_.push_back(std::move(faded_[i]));
        if (i + 1 < faded_.size()) faded_[i] = std::move(faded_.back());
        faded_.pop_back();
    }
    for (Cloud& c : clouds_) {
        c.fade = std::clamp(c.fade + (c.blocking ? step : -step), 0.0f, 1.0f);
        if (ParticleSystem* ps = c.system.get()) ps->opacity = Opacity(c.fade, cloudAlpha);
    }
    std::erase_if(clouds_, [](const Cloud& c) { return c.fade <= 0 && !c.blocking; });
}

void OccluderFade::MarkClouds(vec3 eye, vec3 aim) {
    // Across the ground: a cloud rises, so what counts is how near its foot is to the line.
    const vec2 from{eye.x, eye.z}, along = vec2{aim.x, aim.z} - from;
    const float length2 = glm::dot(along, along);
    for (ParticleSystem* ps : world().Live<ParticleSystem>()) {
        if (ps->particleCount() == 0) continue;
        const vec3 p = ps->transform().position();
        const vec2 rel = vec2{p.x, p.z} - from;
        const float t = length2 > 1e-6f ? glm::dot(rel, along) / length2 : 0;
        // Sparks and puffs on the target itself stay: only what stands before it thins.
        if (t < 0 || t > 0.9f || glm::length(rel - along * t) > cloudRadius) continue;
        auto it = std::find_if(clouds_.begin(), clouds_.end(),
                               [&](const Cloud& c) { return c.system.get() == ps; });
        if (it == clouds_.end())
            it = clouds_.insert(clouds_.end(), Cloud{Ref<ParticleSystem>(ps), 0, true});
        it->blocking = true;
    }
}

float OccluderFade::Opacity(float fade, float faded) {
    // Eased, so the glass does not pop in or out.
    const float t = fade * fade * (3 - 2 * fade);
    return 1 + (std::clamp(faded, 0.0f, 1.0f) - 1) * t;
}

void OccluderFade::MarkOnLine(vec3 from, vec3 to, const SceneObject* looked, const vec3* beside) {
    const vec3 along = to - from;
    float left = glm::length(along);
    if (left < 1e-4f) return;
    const vec3 dir = along / left;
    // A ray leaves the box it starts in unreported: step past each wall to find the next one.
    for (int i = 0; i < 6 && left > 0; ++i) {
        RaycastHit hit;
        if (!Physics::Raycast(from, dir, hit, left, occluders.value,
                              QueryTriggerInteraction::Ignore))
            return;
        // A side ray meeting a wall right beside the target (the tower the ape punches) has not
        // found something in front of it.
        const bool besideTarget = beside && hit.collider &&
                                  glm::length(Physics::ClosestPoint(*hit.collider, *beside) -
                                              *beside) < targetRadius * 2 + 1;
        if (hit.collider && !besideTarget) Mark(*hit.collider, looked);
        const float moved = hit.distance + 0.05f;
        from += dir * moved;
        left -= moved;
    }
}

void OccluderFade::Mark(Collider& c, const SceneObject* looked) {
    if (c.isTrigger) return;
    SceneObject& object = c.gameObject();
    if (looked && SameBody(object, *looked)) return;  // never fade what the shot is about
    for (Faded& f : faded_)
        if (f.object.get() == &object) {
            f.blocking = true;
            return;
        }
    Faded f;
    if (!spare_.empty()) {
        f = std::move(spare_.back());
        spare_.pop_back();
    }
    f.object = Ref<SceneObject>(&object);
    f.fade = 0;
    f.blocking = true;
    f.parts.clear();
    renderers_.clear();
    object.GetComponentsInChildren(renderers_);
    for (Renderer* r : renderers_)
        for (size_t i = 0; i < r->materialCount(); ++i) {
            const Material* m = r->DrawnMaterial(i);
            const float rest = m && m->HasProperty("_Alpha") ? m->GetFloat("_Alpha") : 1;
            f.parts.push_back({Ref<Renderer>(r), i, rest});
        }
    faded_.push_back(std::move(f));
}

void OccluderFade::Apply(Faded& f) const {
    const float scale = Opacity(f.fade, fadedAlpha);
    for (const Faded::Part& p : f.parts) {
        Renderer* r = p.renderer.get();
        if (!r || p.material >= r->materials().size()) continue;
        r->materials()[p.material]->SetFloat("_Alpha", p.restAlpha * scale);
    }
}

void OccluderFade::OnDisable() {
    for (Faded& f : faded_) {
        f.fade = 0;
        Apply(f);
    }
    faded_.clear();
    for (Cloud& c : clouds_)
        if (ParticleSystem* ps = c.system.get()) ps->opacity = 1;
    clouds_.clear();
}

float OccluderFade::FadeOf(const SceneObject& object) const {
    for (const Faded& f : faded_)
        if (f.object.get() == &object) return f.fade;
    return 0;
}
