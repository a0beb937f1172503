// Physics types for scene data.
#include "platform/physics/physics_types.h"

#include <string>

#include "platform/physics/physics.h"
#include "platform/reflect/registry.h"

namespace {
// A field read through its codec and then checked: a value out of its range is a typing slip in
// the data, reported where it was written, and the default stays.
template <class T, class F, class Ok>
FieldInfo Checked(std::string name, F T::*member, Ok ok, std::string expected) {
    auto read = [member, ok, expected](void* self, const Json& j, LoadContext& ctx) {
        F v = reflect_detail::FieldSelf<T>(self)->*member;
        const size_t before = ctx.errors.size();
        Codec<F>::Read(v, j, ctx);
        if (ctx.errors.size() != before) return;
        if (!ok(v)) return ctx.Error("expected " + expected + ", got " + j.dump());
        reflect_detail::FieldSelf<T>(self)->*member = v;
    };
    return FieldInfo{std::move(name), read, {}};
}

bool NotNegative(float v) {
    return v >= 0;
}
}  // namespace

void RegisterPhysicsTypes(Registry& r) {
    r.Enum<CollisionDetectionMode>(
        "CollisionDetectionMode",
        {{"Discrete", 0}, {"Continuous", 1}, {"ContinuousSpeculative", 3}});
    r.Enum<ForceMode>("ForceMode",
                      {{"Force", 0}, {"Acceleration", 5}, {"Impulse", 1}, {"VelocityChange", 2}});

    auto collider = r.Component<Collider>("Collider");
    collider.Field("center", &Collider::center).Field("isTrigger", &Collider::isTrigger);

    auto box = r.Component<BoxCollider, Collider>("BoxCollider");
    box.info().fields.push_back(Checked(
        "size", &BoxCollider::size, [](vec3 v) { return v.x >= 0 && v.y >= 0 && v.z >= 0; },
        "three sizes of 0 or more"));

    auto sphere = r.Component<SphereCollider, Collider>("SphereCollider");
    sphere.info().fields.push_back(
        Checked("radius", &SphereCollider::radius, NotNegative, "a radius of 0 or more"));

    auto capsule = r.Component<CapsuleCollider, Collider>("CapsuleCollider");
    auto& cf = capsule.info().fields;
    cf.push_back(Checked("radius", &CapsuleCollider::radius, NotNegative, "a radius of 0 or more"));
    cf.push_back(Checked("height", &CapsuleCollider::height, NotNegative, "a height of 0 or more"));
    cf.push_back(Checked(
        "direction", &CapsuleCollider::direction, [](int d) { return d >= 0 && d <= 2; },
        "an axis 0 (x), 1 (y) or 2 (z)"));

    auto body = r.Component<Rigidbody>("Rigidbody");
    body.Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode)
        .Operation("WakeUp", &Rigidbody::WakeUp)
        .Operation("Sleep", &Rigidbody::Sleep);
    auto& bf = body.info().fields;
    bf.push_back(Checked(
        "mass", &Rigidbody::mass, [](float m) { return m > 0; }, "a mass above 0"));
    bf.push_back(Checked("drag", &Rigidbody::drag, NotNegative, "a drag of 0 or more"));
    bf.push_back(
        Checked("angularDrag", &Rigidbody::angularDrag, NotNegative, "a drag of 0 or more"));
    bf.push_back(Checked(
        "constraints", &Rigidbody::constraints,
        [](int k) { return (k & ~RigidbodyConstraints::FreezeAll) == 0; },
        "freeze flags within 126"));
}
