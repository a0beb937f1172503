// Render types for scene data.
#include "platform/render/render_types.h"

#include "platform/reflect/registry.h"
#include "platform/render/particle_system.h"

namespace {
void ReadDuration(void* self, const Json& j, LoadContext& ctx) {
    float v = 0;
    const size_t before = ctx.errors.size();
    Codec<float>::Read(v, j, ctx);
    if (ctx.errors.size() != before) return;
    if (!(v >= 0)) return ctx.Error("expected seconds of 0 or more, got " + j.dump());
    reflect_detail::FieldSelf<ParticleSystem>(self)->duration = v;
}
}  // namespace

void RegisterRenderTypes(Registry& r) {
    auto ps = r.Component<ParticleSystem>("ParticleSystem");
    ps.Field("playOnAwake", &ParticleSystem::playOnAwake).Field("loop", &ParticleSystem::loop);
    ps.info().fields.push_back(FieldInfo{"duration", ReadDuration, {}});
    ps.Operation("Play", &ParticleSystem::Play).Operation("Stop", &ParticleSystem::Stop);
}
