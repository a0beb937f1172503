// Physics types for scene data.
#include "platform/physics/physics_types.h"

#include "platform/physics/box_collider.h"
#include "platform/reflect/registry.h"

namespace {
// A box with a negative edge is a typing slip in the data, reported where it was written.
void ReadSize(void* self, const Json& j, LoadContext& ctx) {
    auto* box = reflect_detail::FieldSelf<BoxCollider>(self);
    vec3 v = box->size;
    const size_t before = ctx.errors.size();
    Codec<vec3>::Read(v, j, ctx);
    if (ctx.errors.size() != before) return;
    if (v.x < 0 || v.y < 0 || v.z < 0)
        return ctx.Error("expected three sizes of 0 or more, got " + j.dump());
    box->size = v;
}
}  // namespace

void RegisterPhysicsTypes(Registry& r) {
    auto box = r.Component<BoxCollider>("BoxCollider");
    box.Field("center", &BoxCollider::center).Field("isTrigger", &BoxCollider::isTrigger);
    box.info().fields.push_back(FieldInfo{"size", ReadSize, {}});
}
