// Render types for scene data.
#include "platform/render/render_types.h"

#include "platform/reflect/registry.h"
#include "platform/render/particle_system.h"

void RegisterRenderTypes(Registry& r) {
    auto ps = r.Component<ParticleSystem>("ParticleSystem");
    ps.Field("playOnAwake", &ParticleSystem::playOnAwake).Field("loop", &ParticleSystem::loop);
    ps.Field(
        "duration", &ParticleSystem::duration, [](float v) { return v >= 0; },
        "seconds of 0 or more");
    ps.Operation("Play", &ParticleSystem::Play).Operation("Stop", &ParticleSystem::Stop);
}
