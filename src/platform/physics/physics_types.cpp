// Physics types for scene data.
#include "platform/physics/physics_types.h"

#include <string>
#include <type_traits>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/reflect/registry.h"

namespace {
// A NaN fails this comparison too, so it is refused along with negative numbers.
bool NotNegative(float v) {
    return v >= 0;
}
}  // namespace

void RegisterPhysicsTypes(Registry& r) {
    // These numbers repeat the enumerator values in physics.h, gaps included, so a change there
    // must be made here as well.
    r.Enum<CollisionDetectionMode>(
        "CollisionDetectionMode",
        {{"Discrete", 0}, {"Continuous", 1}, {"ContinuousSpeculative", 3}});
    r.Enum<ForceMode>("ForceMode",
                      {{"Force", 0}, {"Acceleration", 5}, {"Impulse", 1}, {"VelocityChange", 2}});

    // The four shapes below name Collider as their base and add only their own fields.
    auto collider = r.Component<Collider>("Collider");
    collider.Field("center", &Collider::center).Field("isTrigger", &Collider::isTrigger);

    auto box = r.Component<BoxCollider, Collider>("BoxCollider");
    box.Field(
        "size", &BoxCollider::size, [](vec3 v) { return v.x >= 0 && v.y >= 0 && v.z >= 0; },
        "three sizes of 0 or more");

    auto sphere = r.Component<SphereCollider, Collider>("SphereCollider");
    sphere.Field("radius", &SphereCollider::radius, NotNegative, "a radius of 0 or more");

    auto capsule = r.Component<CapsuleCollider, Collider>("CapsuleCollider");
    capsule.Field("radius", &CapsuleCollider::radius, NotNegative, "a radius of 0 or more")
        .Field("height", &CapsuleCollider::height, NotNegative, "a height of 0 or more")
        .Field(
            "direction", &CapsuleCollider::direction, [](int d) { return d >= 0 && d <= 2; },
            "an axis 0 (x), 1 (y) or 2 (z)");

    auto mesh = r.Component<MeshCollider, Collider>("MeshCollider");
    mesh.Field("mesh", &MeshCollider::mesh);
    // The two lists are checked against each other once both are read; a broken pair is reported
    // on "triangles", the list that names the vertices.
    auto checkedList = [](auto member) {
        return [member](void* self, const Json& j, LoadContext& ctx) {
            // The void pointer is taken as a Component first and only then cast down, so callers
            // must pass the address of the Component part.
            auto* c = static_cast<MeshCollider*>(static_cast<Component*>(self));
            auto value = c->*member;
            // The codec reports failure through ctx alone. A grown error count means the read
            // failed, and the collider keeps its old list because only a copy was filled.
            const size_t before = ctx.errors.size();
            Codec<std::remove_reference_t<decltype(value)>>::Read(value, j, ctx);
            if (ctx.errors.size() != before) return;
            auto vertices = c->vertices;
            auto triangles = c->triangles;
            // Puts the new value in place of its old half, so the check sees the pair as it will
            // be. The int list can only be the triangles.
            if constexpr (std::is_same_v<decltype(value), std::vector<int>>)
                triangles = value;
            else
                vertices = value;
            // Stored even if the check below fails; Bake() checks again and then leaves the mesh
            // without triangles.
            c->*member = std::move(value);
            // Triangles read before their vertices wait for them.
            if (vertices.empty()) return;
            if (std::string why = MeshCollider::CheckLists(vertices, triangles); !why.empty()) {
                // Swaps the last path segment: an error met at "/x/vertices" is reported at
                // "/x/triangles".
                const std::string& here = ctx.pointer();
                ctx.ErrorAt(here.substr(0, here.rfind('/')) + "/triangles", why);
            }
        };
    };
    // Added directly to the field list because these readers need the whole collider, not just the
    // one member.
    mesh.info().fields.push_back({"vertices", checkedList(&MeshCollider::vertices), {}});
    mesh.info().fields.push_back({"triangles", checkedList(&MeshCollider::triangles), {}});

    auto body = r.Component<Rigidbody>("Rigidbody");
    body.Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode)
        .Operation("WakeUp", &Rigidbody::WakeUp)
        .Operation("Sleep", &Rigidbody::Sleep);
    // Zero mass is refused, unlike zero drag. For constraints, any bit outside 2 to 64 fails: 6
    // passes, while 1 and 128 leave a bit over after masking with ~126.
    body.Field(
            "mass", &Rigidbody::mass, [](float m) { return m > 0; }, "a mass above 0")
        .Field("drag", &Rigidbody::drag, NotNegative, "a drag of 0 or more")
        .Field("angularDrag", &Rigidbody::angularDrag, NotNegative, "a drag of 0 or more")
        .Field(
            "constraints", &Rigidbody::constraints,
            [](int k) { return (k & ~RigidbodyConstraints::FreezeAll) == 0; },
            "freeze flags within 126");
}
