// Building hits, collapse, the shared countdown, tremble and sinking.
#include "game/levels/building.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "game/camera/camera_manager.h"
#include "game/combat/shader_effect.h"
#include "game/core/activity_manager.h"
#include "game/levels/rubble.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/nav/nav.h"
#include "platform/render/particle_system.h"
#include "platform/ui/widgets.h"

void building::Start() {
    pivot = transform().position();
    xAxis *= 0.5f;
    // Three quarters of a period: the tremble then starts exactly at the pivot.
    timeSinceStart = timePeriod * 3 * 0.25f;
    m_Effect = Ref<ShaderEffect>(GetComponentInChildren<ShaderEffect>());
    // A hit's tremble and recovery run once at a time: their frames are made now.
    TimedSequence::ReserveFrameLike(Vibration());
    TimedSequence::ReserveFrameLike(RecoverTime(0));
    // The dust is copied now, with room for its particles: the frame the building falls makes
    // nothing.
    if (ParticleSystem* dust = DustPar.get())
        for (Ref<SceneObject>& ready : readyDust_) {
            SceneObject* copy = world().Instantiate(dust->gameObject(),
                                                    dust->transform().position(), math::kIdentity);
            if (!copy) break;
            copy->SetActive(false);
            if (auto* ps = copy->GetComponent<ParticleSystem>())
                ps->ReserveParticles(ps->ParticlesOfARun());
            ready = Ref<SceneObject>(copy);
        }
}

void building::OnDestroy() {
    for (Ref<SceneObject>& ready : readyDust_)
        if (SceneObject* copy = ready.get()) world().Destroy(*copy);
}

void building::Damage(const HitData& Data) {
    if (BuildingDestroyed || Recovering) return;
    // Truncated toward zero (0.9 removes nothing); a wild value from the data cannot wrap the
    // health around.
    const double loss = std::isfinite(Data.Damage) ? std::trunc(Data.Damage) : 0.0;
    Health = static_cast<int>(
        std::clamp(Health - loss, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    BuildingDestroyed = Health <= 0;
    if (BuildingDestroyed) Collapse();
    if (CameraManager* cam = CameraManager::Instance()) cam->Shake();
    if (ShaderEffect* fx = m_Effect.get()) fx->DamageEffect();
    StartSequence(Vibration());
    StartSequence(RecoverTime(Data.RecoverTime));
}

void building::Collapse() {
    // The rubble sinks out of the way: its footprint is walkable again.
    if (auto* obstacle = GetComponent<NavMeshObstacle>()) obstacle->SetEnabled(false);
    if (AudioSource* a = AudioSources.get()) a->PlayOneShot(BuildingFaling);
    if (ParticleSystem* dust = DustPar.get()) {
        const vec3 p = transform().position();
        const vec3 size = transform().lossyScale();
        // Round the foot of the walls, at street level whatever the building's size: dust in the
        // middle of the footprint would rise inside the tower, where nobody sees it.
        const float ax = std::abs(size.x) * 0.5f + 1, az = std::abs(size.z) * 0.5f + 1;
        const vec3 spots[] = {{ax, 0, 0}, {-ax, 0, 0}, {0, 0, az}, {0, 0, -az}};
        for (int i = 0; i < kDustSpots; ++i) {
            const vec3 at{p.x + spots[i].x, 1.5f, p.z + spots[i].z};
            SceneObject* copy = readyDust_[i].get();
            readyDust_[i] = {};
            if (copy)
                copy->transform().SetPositionAndRotation(at, math::kIdentity);
            else
                copy = world().Instantiate(dust->gameObject(), at, math::kIdentity);
            if (!copy) continue;
            copy->SetActive(true);
            if (auto* ps = copy->GetComponent<ParticleSystem>()) ps->Play();
            world().Destroy(*copy, 9);
        }
    }
    if (RubbleThrower* rubble = Rubble.get()) {
        const vec3 p = transform().position();
        rubble->Throw({p.x, 0, p.z}, transform().lossyScale());
    }
    --BuildingsHealth;
    ActivityManager* activities = ActivityManager::Instance();
    if (Image* img = activities ? activities->BuildingHealthImg.get() : nullptr)
        img->SetFillAmount(img->fillAmount - 0.1f);
    Log::Info("Building '{}' collapsed, {} left", gameObject().name, std::max(BuildingsHealth, 0));
    OnCollapse.Invoke();
    if (BuildingsHealth <= 0) {
        BuildingsHealth = 10;
        Invoke("LevelComplete", 8);
    }
}

TimedSequence building::Vibration() {
    buildingVibrate = true;
    if (AudioSource* a = AudioSources.get()) a->PlayOneShot(BuildingHit);
    co_await Wait(0.5f);
    buildingVibrate = false;
}

TimedSequence building::RecoverTime(float recoveryTime) {
    Recovering = true;
    co_await Wait(recoveryTime);
    Recovering = false;
}

void building::LevelComplete() {
    Log::Info("Building '{}' completes the level", gameObject().name);
    LevelCompleteEvent.Invoke();
}

// Deactivation stops the tremble and the recovery before they end: a building that comes back
// must not stay immune (or tremble) for good.
void building::OnDisable() {
    Recovering = false;
    if (!BuildingDestroyed) buildingVibrate = false;
}

void building::Update() {
    const float dt = Time::deltaTime();
    if (buildingVibrate) {
        Transform& t = transform();
        const vec3 p = t.position();
        const float swing = std::sin(2 * math::kPi * timeSinceStart / timePeriod);
        t.SetPosition({pivot.x + xAxis + xAxis * swing, p.y, p.z});
        timeSinceStart += dt;
    }
    if (BuildingDestroyed) {
        buildingVibrate = true;
        transform().Translate(-transform().up() * dt);  // sinks 1 m per second, trembling
    }
}
