// The primitive meshes, generated once each: flat-shaded boxes and planes, smooth round shapes
// with separate vertices along the seams of caps so their normals stay sharp.
#include "platform/render/mesh.h"

#include <array>
#include <cmath>
#include <utility>

namespace {

constexpr int kSegments = 24;  // around the y axis
constexpr int kRings = 12;     // pole to pole of a sphere (half of them per capsule end)

class Builder {
  public:
    explicit Builder(Mesh& m) : m_(m) {}
    uint32_t Vertex(vec3 p, vec3 n) {
        m_.vertices.push_back(p);
        m_.normals.push_back(glm::normalize(n));
        return static_cast<uint32_t>(m_.vertices.size() - 1);
    }
    uint32_t size() const { return static_cast<uint32_t>(m_.vertices.size()); }
    // Adds the triangle turned so that it faces along `outward`; the slivers where a ring closes
    // to a point (poles, the cone's tip) are left out.
    void Triangle(uint32_t a, uint32_t b, uint32_t c, vec3 outward) {
        const vec3 n = glm::cross(m_.vertices[b] - m_.vertices[a], m_.vertices[c] - m_.vertices[a]);
        if (glm::dot(n, n) < 1e-12f) return;
        if (glm::dot(n, outward) < 0) std::swap(b, c);
        m_.indices.insert(m_.indices.end(), {a, b, c});
    }
    // A quad a-b-c-d split along a-c; `outward` as above.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, vec3 outward) {
        Triangle(a, b, c, outward);
        Triangle(a, c, d, outward);
    }

  private:
    Mesh& m_;
};

vec3 Around(int segment) {
    const float a = 2 * math::kPi * static_cast<float>(segment) / kSegments;
    return {std::sin(a), 0, std::cos(a)};
}

struct Ring {
    float radius, y, nr, ny;  // the circle's radius and height, the normal's radial and up parts
};

// A surface of revolution: rings from `profile(0)` to `profile(rings)`, joined by quads.
template <class Profile>
void Lathe(Builder& b, int rings, Profile profile) {
    const uint32_t start = b.size();
    for (int r = 0; r <= rings; ++r) {
        const Ring ring = profile(r);
        for (int s = 0; s <= kSegments; ++s) {
            const vec3 dir = Around(s);
            b.Vertex(dir * ring.radius + vec3(0, ring.y, 0), dir * ring.nr + vec3(0, ring.ny, 0));
        }
    }
    const uint32_t row = kSegments + 1;
    for (int r = 0; r < rings; ++r) {
        const Ring ring = profile(r);
        for (int s = 0; s < kSegments; ++s) {
            const uint32_t a = start + static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
            const vec3 mid = (Around(s) + Around(s + 1)) * 0.5f;
            b.Quad(a, a + 1, a + row + 1, a + row, mid * ring.nr + vec3(0, ring.ny, 0));
        }
    }
}

// A flat disc at height y facing up (+1) or down (-1).
void Disc(Builder& b, float y, float radius, float facing) {
    const vec3 n(0, facing, 0);
    const uint32_t centre = b.Vertex({0, y, 0}, n);
    const uint32_t rim = b.Vertex(Around(0) * radius + vec3(0, y, 0), n);
    for (int s = 1; s <= kSegments; ++s) b.Vertex(Around(s) * radius + vec3(0, y, 0), n);
    for (uint32_t s = 0; s < kSegments; ++s) b.Triangle(centre, rim + s, rim + s + 1, n);
}

Mesh MakeBox() {
    Mesh m;
    Builder b(m);
    const std::array<vec3, 6> faces = {vec3(1, 0, 0),  vec3(-1, 0, 0), vec3(0, 1, 0),
                                       vec3(0, -1, 0), vec3(0, 0, 1),  vec3(0, 0, -1)};
    for (vec3 n : faces) {
        // Two axes across the face.
        const vec3 u = std::abs(n.y) > 0.5f ? vec3(1, 0, 0) : vec3(0, 1, 0);
        const vec3 v = glm::cross(n, u);
        const vec3 c = n * 0.5f;
        const uint32_t a = b.Vertex(c - u * 0.5f - v * 0.5f, n);
        b.Vertex(c + u * 0.5f - v * 0.5f, n);
        b.Vertex(c + u * 0.5f + v * 0.5f, n);
        b.Vertex(c - u * 0.5f + v * 0.5f, n);
        b.Quad(a, a + 1, a + 2, a + 3, n);
    }
    return m;
}

Mesh MakePlane() {
    Mesh m;
    Builder b(m);
    const vec3 n(0, 1, 0);
    const uint32_t a = b.Vertex({-0.5f, 0, -0.5f}, n);
    b.Vertex({0.5f, 0, -0.5f}, n);
    b.Vertex({0.5f, 0, 0.5f}, n);
    b.Vertex({-0.5f, 0, 0.5f}, n);
    b.Quad(a, a + 1, a + 2, a + 3, n);
    return m;
}

// A sphere of radius 0.5 whose two halves sit `half` above and below the middle (0 for a sphere,
// 0.5 for the capsule's straight part).
Mesh MakeRound(float half) {
    Mesh m;
    Builder b(m);
    const int halfRings = kRings / 2;
    auto hemisphere = [&](float sign) {
        Lathe(b, halfRings, [&](int r) {
            // From the equator (r = 0) to the pole (r = halfRings).
            const float a = 0.5f * math::kPi * static_cast<float>(r) / halfRings;
            const float c = std::cos(a), s = std::sin(a);
            return Ring{0.5f * c, sign * (half + 0.5f * s), c, sign * s};
        });
    };
    hemisphere(1);
    hemisphere(-1);
    if (half > 0) Lathe(b, 1, [&](int r) { return Ring{0.5f, r == 0 ? -half : half, 1, 0}; });
    return m;
}

Mesh MakeCylinder() {
    Mesh m;
    Builder b(m);
    Lathe(b, 1, [](int r) { return Ring{0.5f, r == 0 ? -1.0f : 1.0f, 1, 0}; });
    Disc(b, 1, 0.5f, 1);
    Disc(b, -1, 0.5f, -1);
    return m;
}

Mesh MakeCone() {
    Mesh m;
    Builder b(m);
    // The side's normal leans up by the slope: radius 0.5 over height 1.
    const vec2 n = glm::normalize(vec2(1, 0.5f));
    Lathe(b, 1, [&](int r) { return Ring{r == 0 ? 0.5f : 0.0f, r == 0 ? -0.5f : 0.5f, n.x, n.y}; });
    Disc(b, -0.5f, 0.5f, -1);
    return m;
}

}  // namespace

vec3 Mesh::boundsMin() const {
    if (vertices.empty()) return vec3(0);
    vec3 lo = vertices.front();
    for (const vec3& v : vertices) lo = glm::min(lo, v);
    return lo;
}
vec3 Mesh::boundsMax() const {
    if (vertices.empty()) return vec3(0);
    vec3 hi = vertices.front();
    for (const vec3& v : vertices) hi = glm::max(hi, v);
    return hi;
}

const Mesh& Mesh::Primitive(PrimitiveMesh shape) {
    static const std::array<Mesh, 6> meshes = {MakeBox(),      MakeRound(0), MakeRound(0.5f),
                                               MakeCylinder(), MakeCone(),   MakePlane()};
    const auto i = static_cast<size_t>(shape);
    return meshes[i < meshes.size() ? i : 0];
}
