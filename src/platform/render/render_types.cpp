// Render types for scene data: renderers with their materials and meshes, particle systems,
// line renderers, the light and render settings, post-processing volumes.
#include "platform/render/render_types.h"

#include "platform/reflect/registry.h"
#include "platform/render/lighting.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/post_process.h"
#include "platform/render/render_codec.h"
#include "platform/render/renderer.h"

// Describes the render enums, records and components to the registry, tying scene data names to
// C++ members. Fields with a limited range pass a predicate together with a text that says what it
// accepts, so the two must be changed together. Enums and records are registered ahead of the
// fields that use them, and Renderer ahead of the two components built on it.
void RegisterRenderTypes(Registry& r) {
    // The checks state what is allowed, so NaN, for which every comparison is false, fails them
    // too.
    auto nonNegative = [](float v) { return v >= 0; };
    auto unit = [](float v) { return v >= 0 && v <= 1; };
    auto positive = [](float v) { return v > 0; };
    // The numbers must match the enumerator values in particle_system.h; a value added there needs
    // its name here as well.
    r.Enum<ParticleSystemStopAction>("ParticleSystemStopAction",
                                     {{"None", 0}, {"Disable", 1}, {"Destroy", 2}});
    // The system's opacity is left out on purpose: it is set at run time, not by scene data.
    auto ps = r.Component<ParticleSystem>("ParticleSystem");
    ps.Field("playOnAwake", &ParticleSystem::playOnAwake).Field("loop", &ParticleSystem::loop);
    ps.Field("duration", &ParticleSystem::duration, nonNegative, "seconds of 0 or more");
    // Zero is refused here although duration allows it, because a particle's lifetime has to stay
    // above 0.
    ps.Field(
        "startLifetime", &ParticleSystem::startLifetime, [](float v) { return v > 0; },
        "seconds above 0");
    // Speed, rotation and gravity have no check, so negative values are accepted; a
    // gravityModifier of -1 stands for 9.81 upwards.
    ps.Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize, nonNegative, "a size of 0 or more")
        .Field("startRotation", &ParticleSystem::startRotation)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier);
    // Every particle is simulated and drawn each frame: beyond these a system floods the frame.
    ps.Field(
        "maxParticles", &ParticleSystem::maxParticles, [](int v) { return v >= 0 && v <= 10000; },
        "a count from 0 to 10000");
    // This limit alone does not bound the live count: 10000 per second with a lifetime of 5 would
    // keep 50000 alive, and maxParticles is what drops the excess.
    ps.Field(
        "rateOverTime", &ParticleSystem::rateOverTime, [](float v) { return v >= 0 && v <= 10000; },
        "particles per second from 0 to 10000");
    ps.Field(
        "burstCount", &ParticleSystem::burstCount, [](int v) { return v >= 0 && v <= 10000; },
        "a count from 0 to 10000");
    // This is a half angle, so 180 covers the whole sphere.
    ps.Field(
        "shapeAngle", &ParticleSystem::shapeAngle, [](float v) { return v >= 0 && v <= 180; },
        "degrees from 0 to 180");
    // A factor reached at death, not a size: with a startSize of 3 and 0.5 here, a particle ends
    // at 1.5.
    ps.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime, nonNegative,
             "a factor of 0 or more");
    r.Enum<ParticleRenderAlignment>("ParticleRenderAlignment", {{"View", 0}, {"World", 1}});
    ps.Field("renderAlignment", &ParticleSystem::renderAlignment);
    ps.Field("stopAction", &ParticleSystem::stopAction)
        .Field("material", &ParticleSystem::material);
    // Emit is overloaded, so the cast is needed to pick the version that takes a count; the one
    // taking EmitParams is not registered.
    ps.Operation("Play", &ParticleSystem::Play)
        .Operation("Stop", &ParticleSystem::Stop)
        .Operation("Clear", &ParticleSystem::Clear)
        .Operation("Emit", static_cast<void (ParticleSystem::*)(int)>(&ParticleSystem::Emit));

    r.Enum<PrimitiveMesh>(
        "PrimitiveMesh",
        {{"Box", 0}, {"Sphere", 1}, {"Capsule", 2}, {"Cylinder", 3}, {"Cone", 4}, {"Plane", 5}});
    // The scene name "materials" fills sharedMaterials, the shared assets; the member function
    // materials() returns the renderer's own instances instead.
    r.Component<Renderer>("Renderer")
        .Field("materials", &Renderer::sharedMaterials)
        .Field("castShadows", &Renderer::castShadows);
    // The materials and castShadows fields are registered on Renderer, named here as the base, and
    // are not repeated.
    r.Component<MeshRenderer, Renderer>("MeshRenderer").Field("mesh", &MeshRenderer::mesh);

    // Kept in a variable so that the enums and records its fields need can be registered before
    // those fields are added.
    auto line = r.Component<LineRenderer, Renderer>("LineRenderer");
    r.Enum<LineTextureMode>(
        "LineTextureMode",
        {{"Stretch", 0}, {"Tile", 1}, {"DistributePerSegment", 2}, {"RepeatPerSegment", 3}});
    r.Enum<LineAlignment>("LineAlignment", {{"View", 0}, {"TransformZ", 1}});
    r.Record<GradientColorKey>("GradientColorKey")
        .Field("color", &GradientColorKey::color)
        .Field(
            "time", &GradientColorKey::time, [](float v) { return v >= 0 && v <= 1; },
            "a time from 0 to 1");
    r.Record<Gradient>("Gradient").Field("colorKeys", &Gradient::colorKeys);
    line.Field("positions", &LineRenderer::positions)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop)
        .Field("startWidth", &LineRenderer::startWidth, nonNegative, "a width of 0 or more")
        .Field("endWidth", &LineRenderer::endWidth, nonNegative, "a width of 0 or more")
        .Field("colorGradient", &LineRenderer::colorGradient)
        .Field("textureMode", &LineRenderer::textureMode)
        .Field("alignment", &LineRenderer::alignment);
    line.Operation("SetPositionCount", &LineRenderer::SetPositionCount);

    // A shadowStrength of 0 is valid, but a shadowDistance of 0 is not.
    r.Component<Light>("Light")
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity, nonNegative, "an intensity of 0 or more")
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength, unit, "a number from 0 to 1")
        .Field("shadowDistance", &Light::shadowDistance, positive, "a distance above 0");
    r.Component<RenderSettings>("RenderSettings")
        .Field("ambientLight", &RenderSettings::ambientLight)
        .Field("skyColor", &RenderSettings::skyColor)
        .Field("fog", &RenderSettings::fog)
        .Field("fogColor", &RenderSettings::fogColor)
        .Field("fogStartDistance", &RenderSettings::fogStartDistance, nonNegative,
               "metres, 0 or more")
        .Field("fogEndDistance", &RenderSettings::fogEndDistance, nonNegative, "metres, 0 or more");

    auto range = [](float v) { return v >= -100 && v <= 100; };
    // Stops are powers of two, so the exposure limits run from 1/1024 to 1024 times the light.
    // ResolvePostProcess clamps the other three settings again but not exposure, so values set in
    // code meet no limit there.
    r.Record<PostProcessProfile>("PostProcessProfile")
        .Field(
            "exposure", &PostProcessProfile::exposure, [](float v) { return v >= -10 && v <= 10; },
            "stops from -10 to 10")
        .Field("saturation", &PostProcessProfile::saturation, range, "a value from -100 to 100")
        .Field("contrast", &PostProcessProfile::contrast, range, "a value from -100 to 100")
        .Field(
            "vignette", &PostProcessProfile::vignette, [](float v) { return v >= 0 && v <= 1; },
            "an intensity from 0 to 1");
    // The run-time profile member is not registered; while set, it wins over both sharedProfile
    // and settings. A weight of 0 is valid and takes the volume out of the selection altogether.
    r.Component<PostProcessVolume>("PostProcessVolume")
        .Field("isGlobal", &PostProcessVolume::isGlobal)
        .Field(
            "weight", &PostProcessVolume::weight, [](float v) { return v >= 0 && v <= 1; },
            "a weight from 0 to 1")
        .Field("priority", &PostProcessVolume::priority)
        .Field("sharedProfile", &PostProcessVolume::sharedProfile)
        .Field("settings", &PostProcessVolume::settings);
    // It has no fields of its own: ResolvePostProcess only asks whether it is enabled.
    r.Component<PostProcessLayer>("PostProcessLayer");
}
