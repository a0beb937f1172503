// The fire beam's frame.
#include "game/levels/vorgath_fire.h"

#include "game/camera/camera_manager.h"
#include "platform/camera/camera_brain.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/reflect/registry.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"

namespace {
// Draws the beam anew each frame and drops a short-lived flash on what it hits. At 60 frames a
// second, one flash a frame for 0.3 s makes 18 alive at once; the 24 copies below last up to 80
// frames a second.
constexpr float kFlashSeconds = 0.3f;
// Flashes alive at once at 60 frames a second, with some to spare.
constexpr size_t kFlashCopies = 24;
}  // namespace

void VorgathFire::Start() {
    if (CameraManager* cam = CameraManager::Instance())
        if (CameraBrain* brain = cam->CameraBrain.get())
            camera = Ref<Transform>(&brain->transform(), &brain->gameObject());
    if (ParticleSystem* flash = hitparticles.get())
        flashes_.Reserve(flash->gameObject(), kFlashCopies);
}

void VorgathFire::OnDestroy() {
    flashes_.Clear();
}

void VorgathFire::Update() {
    Fire(Time::deltaTime());
}

// One ray from the mouth decides the frame: a hit gives the line its end point and a flash, a miss
// hides the line. The time argument is ignored, so a call from a scene event does the same as one
// from Update.
void VorgathFire::Fire(float) {
    SceneObject* mouth = MouthPoint.get();
    LineRenderer* line = Line.get();
    if (!mouth || !line) return;
    const Transform& m = mouth->transform();
    // Points 0 and 1 must exist before they are set; a line that already has more keeps them.
    if (line->positionCount() < 2) line->SetPositionCount(2);
    line->SetPosition(0, m.position());
    RaycastHit hit;
    if (!Physics::Raycast(m.position(), m.forward(), hit, static_cast<float>(RaycastRange), aim)) {
        // Only the line's object is switched off, and the next hit switches it on again below.
        line->gameObject().SetActive(false);
        return;
    }
    if (ParticleSystem* flash = hitparticles.get(); flash && hit.collider) {
        if (SceneObject* copy = flashes_.Spawn(
                flash->gameObject(), hit.collider->transform().position(), math::kIdentity)) {
            if (auto* ps = copy->GetComponent<ParticleSystem>()) ps->Play();
            Despawn(*copy, kFlashSeconds);
        }
    }
    line->gameObject().SetActive(true);
    line->SetPosition(1, hit.point);
}

// The check on RaycastRange accepts both ends: 0 and 10000 pass, -1 and 10001 do not.
void RegisterVorgathFireTypes(Registry& r) {
    r.Component<VorgathFire>("VorgathFire")
        .Field("camera", &VorgathFire::camera)
        .Field("aim", &VorgathFire::aim)
        .Field(
            "RaycastRange", &VorgathFire::RaycastRange, [](int v) { return v >= 0 && v <= 10000; },
            "0 to 10000 metres")
        .Field("MouthPoint", &VorgathFire::MouthPoint)
        .Field("Line", &VorgathFire::Line)
        .Field("hitparticles", &VorgathFire::hitparticles)
        .Operation("Fire", &VorgathFire::Fire);
}
