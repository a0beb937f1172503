// The debug overlay's lines: colliders drawn here, everything else asked of IDebugDrawable
// components; projected with the frame's camera into screen quads.
#include "platform/render/debug_overlay.h"

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"
#include "platform/physics/physics.h"

namespace {

// Turns the world's debug shapes into screen-space triangles. BuildLines has Gather refill lines_
// from the drawable system and from live, enabled components of active objects, then projects each
// segment, cuts it at the eye and widens it into two triangles. lines_ keeps these segments until
// the next BuildLines, which is how other code can read them after the build.
constexpr Color kStaticCollider{0.4f, 0.7f, 1, 1};
constexpr Color kBodyCollider{0.3f, 1, 0.4f, 1};
constexpr Color kTriggerCollider{1, 0.6f, 0.2f, 1};
constexpr float kLineWidth = 1.5f;  // pixels

float Largest(vec3 v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

void DrawCollider(const Collider& c, DebugLines& out) {
    const Transform& t = c.transform();
    const Color color = c.isTrigger             ? kTriggerCollider
                        : c.attachedRigidbody() ? kBodyCollider
                                                : kStaticCollider;
    const vec3 scale = t.lossyScale();
    const vec3 center = t.TransformPoint(c.center);
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        out.Box(center, t.rotation(), glm::abs(box->size * scale) * 0.5f, color);
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        // A sphere stays round under uneven scale: the largest axis sets its radius.
        out.Sphere(center, sphere->radius * Largest(scale), color);
    } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        // The direction indexes vec3 components below, so a value outside 0..2 must not get
        // through.
        const int d = std::clamp(capsule->direction, 0, 2);
        vec3 axis(0);
        axis[d] = 1;
        const float along = std::abs(scale[d]);
        vec3 across = glm::abs(scale);
        // Zeroing the capsule's own axis keeps a scale along its length from fattening the radius.
        across[d] = 0;
        const float radius = capsule->radius * Largest(across);
        // The height includes both caps, so the radius comes off each half. Direction 1, scale (1,
        // 3, 2), radius 0.5 and height 2 give a radius of 1 and half = 3 - 1 = 2; a capsule
        // shorter than its caps gets 0 and draws as a sphere.
        const float half = std::max(capsule->height * along * 0.5f - radius, 0.0f);
        const vec3 dir = t.rotation() * axis;
        out.Capsule(center - dir * half, center + dir * half, radius, color);
    }
}

}  // namespace

void DebugOverlay::Gather(World& world) {
    // Systems with shapes of their own (the navigation mesh).
    if (const auto* d = world.GetSystem<IDebugDrawable>()) d->DrawDebug(layers, lines_);
    world.ForEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components()) {
            if (!c->alive() || !c->enabled()) continue;
            if (layers & kDebugColliders)
                if (auto* col = dynamic_cast<const Collider*>(c.get()); col && col->simulated())
                    DrawCollider(*col, lines_);
            if (auto* d = dynamic_cast<const IDebugDrawable*>(c.get()))
                d->DrawDebug(layers, lines_);
        }
    });
}

void DebugOverlay::BuildLines(World& world, const OverlayFrame& frame, std::vector<float>& out) {
    // Cleared before the visibility check, so a hidden overlay holds no stale segments.
    lines_.Clear();
    if (!visible) return;
    Gather(world);
    const Application& app = world.application();
    const vec2 screen(app.screenWidth > 0 ? app.screenWidth : frame.width,
                      app.screenHeight > 0 ? app.screenHeight : frame.height);
    const FrameCamera cam = ResolveCamera(world, screen.x / std::max(screen.y, 1.0f));
    constexpr float kNearW = 1e-3f;
    for (const DebugSegment& s : lines_.segments()) {
        vec4 a = cam.viewProjection * vec4(s.a, 1), b = cam.viewProjection * vec4(s.b, 1);
        // Cut the part behind the eye, where the division would turn it inside out.
        if (a.w < kNearW && b.w < kNearW) continue;
        // The factor is where w reaches kNearW: a.w = -1 and b.w = 1 give 1.001 / 2 = 0.5005. The
        // test above leaves at most one end behind, so the divisor is positive.
        if (a.w < kNearW) a = glm::mix(a, b, (kNearW - a.w) / (b.w - a.w));
        if (b.w < kNearW) b = glm::mix(b, a, (kNearW - b.w) / (a.w - b.w));
        const auto toPixels = [&](vec4 p) {
            return vec2((p.x / p.w + 1) * 0.5f * screen.x, (1 - p.y / p.w) * 0.5f * screen.y);
        };
        const vec2 pa = toPixels(a), pb = toPixels(b);
        const vec2 d = pb - pa;
        const float len = glm::length(d);
        // The negated comparison drops a NaN length too; a segment this short has no usable
        // direction for the normal.
        if (!(len > 1e-3f) || !std::isfinite(len)) continue;
        // Measured in pixels after projection, so a line is equally wide at every distance.
        const vec2 n = vec2(-d.y, d.x) / len * (kLineWidth * 0.5f);
        const vec2 corners[6] = {pa - n, pa + n, pb + n, pa - n, pb + n, pb - n};
        for (const vec2& p : corners)
            out.insert(out.end(), {p.x, p.y, 0, 0, s.color.r, s.color.g, s.color.b, s.color.a});
    }
}
