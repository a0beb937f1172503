// Render types for scene data: renderers with their materials and meshes, particle systems.
#include "platform/render/render_types.h"

#include "platform/reflect/registry.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_codec.h"
#include "platform/render/renderer.h"

void RegisterRenderTypes(Registry& r) {
    auto nonNegative = [](float v) { return v >= 0; };
    r.Enum<ParticleSystemStopAction>("ParticleSystemStopAction",
                                     {{"None", 0}, {"Disable", 1}, {"Destroy", 2}});
    auto ps = r.Component<ParticleSystem>("ParticleSystem");
    ps.Field("playOnAwake", &ParticleSystem::playOnAwake).Field("loop", &ParticleSystem::loop);
    ps.Field("duration", &ParticleSystem::duration, nonNegative, "seconds of 0 or more");
    ps.Field(
        "startLifetime", &ParticleSystem::startLifetime, [](float v) { return v > 0; },
        "seconds above 0");
    ps.Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize, nonNegative, "a size of 0 or more")
        .Field("startRotation", &ParticleSystem::startRotation)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier);
    ps.Field(
        "maxParticles", &ParticleSystem::maxParticles, [](int v) { return v >= 0; },
        "a count of 0 or more");
    ps.Field("rateOverTime", &ParticleSystem::rateOverTime, nonNegative,
             "particles per second, 0 or more");
    ps.Field(
        "burstCount", &ParticleSystem::burstCount, [](int v) { return v >= 0; },
        "a count of 0 or more");
    ps.Field(
        "shapeAngle", &ParticleSystem::shapeAngle, [](float v) { return v >= 0 && v <= 180; },
        "degrees from 0 to 180");
    ps.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime, nonNegative,
             "a factor of 0 or more");
    ps.Field("stopAction", &ParticleSystem::stopAction)
        .Field("material", &ParticleSystem::material);
    ps.Operation("Play", &ParticleSystem::Play)
        .Operation("Stop", &ParticleSystem::Stop)
        .Operation("Clear", &ParticleSystem::Clear)
        .Operation("Emit", static_cast<void (ParticleSystem::*)(int)>(&ParticleSystem::Emit));

    r.Enum<PrimitiveMesh>(
        "PrimitiveMesh",
        {{"Box", 0}, {"Sphere", 1}, {"Capsule", 2}, {"Cylinder", 3}, {"Cone", 4}, {"Plane", 5}});
    r.Component<Renderer>("Renderer").Field("materials", &Renderer::sharedMaterials);
    r.Component<MeshRenderer, Renderer>("MeshRenderer").Field("mesh", &MeshRenderer::mesh);
}
