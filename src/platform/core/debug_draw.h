// Debug shapes in world space: components with something to show (hit volumes, ground rays,
// paths) implement IDebugDrawable, and the debug overlay asks them, for the layers turned on,
// to add their lines. Nothing is gathered while the overlay is hidden.
#pragma once

#include <vector>

#include "platform/core/color.h"
#include "platform/core/math.h"

// What the overlay's toggles switch; a component draws only the layers asked for.
enum DebugLayer : unsigned {
    kDebugColliders = 1u << 0,
    kDebugHitBoxes = 1u << 1,
    kDebugGroundRays = 1u << 2,
    kDebugNavPaths = 1u << 3,
};

struct DebugSegment {
    vec3 a, b;
    Color color;
};

// A frame's lines; the storage is kept, so a steady frame allocates nothing.
class DebugLines {
  public:
    void Clear() { segments_.clear(); }
    void Line(vec3 a, vec3 b, Color c) { segments_.push_back({a, b, c}); }
    // The twelve edges of a box.
    void Box(vec3 center, quat rotation, vec3 halfExtents, Color c);
    // Three great circles.
    void Sphere(vec3 center, float radius, Color c);
    // Circles at both ends and four lines between them; `a` and `b` are the caps' centres.
    void Capsule(vec3 a, vec3 b, float radius, Color c);
    const std::vector<DebugSegment>& segments() const { return segments_; }

  private:
    void Circle(vec3 center, vec3 u, vec3 v, float radius, Color c);
    std::vector<DebugSegment> segments_;
};

class IDebugDrawable {
  public:
    virtual ~IDebugDrawable() = default;
    virtual void DrawDebug(unsigned layers, DebugLines& out) const = 0;
};
