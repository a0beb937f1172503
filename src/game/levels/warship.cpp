// Warship guns and hulls.
#include "game/levels/warship.h"

#include "game/core/game_manager.h"
#include "game/levels/shells.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_system.h"

// Turns a warship toward the player, fires its gun on a timer, and replaces the hull with a wreck
// when it is hit. Update decides each frame whether to call Fire, which spawns pooled copies and
// then starts Shooting to hold the gun until it is reloaded. Damage silences the gun through its
// Dead flag, counts the ship once in a total shared by all hulls, and invokes Timeline when that
// total reaches six.
void WarShip::Start() {
    shoot = true;
}

void WarShip::OnDestroy() {
    shells_.Clear();
    flashes_.Clear();
    dust_.Clear();
}

void WarShip::Update() {
    GameManager* g = GameManager::Instance();
    if (!g) return;
    Animator* player = g->Player.get();
    if (!player) return;
    const float d = glm::length(player->transform().position() - transform().position());
    // Turning depends on neither range nor reload; the distance above is measured to the player
    // itself, not to this aim point.
    if (SceneObject* aim = g->playerShootPoint.get())
        transform().LookAt(aim->transform().position());
    // At zero distance there is nowhere to aim.
    if (d > 0 && d < kRange && shoot && !Dead) Fire();
}

void WarShip::Fire() {
    SceneObject* muzzle = spawnPoint.get();
    // No reload starts on this path, so Update tries again on the next frame.
    if (!muzzle) return;
    const vec3 at = muzzle->transform().position();
    const quat still = math::kIdentity;
    // With no shell template the flash, sound, dust and reload still go ahead.
    SceneObject* shell = fireObject.get() ? shells_.Spawn(*fireObject, at, still) : nullptr;
    if (ParticleSystem* flash = fireparticle.get())
        if (SceneObject* copy = flashes_.Spawn(flash->gameObject(), at, still)) {
            if (auto* ps = copy->GetComponent<ParticleSystem>()) ps->Play();
            Despawn(*copy, kEffectSeconds);
        }
    if (AudioSource* a = AudioScource.get()) a->PlayOneShot(ShootSound);
    if (shell) {
        if (auto* body = shell->GetComponent<Rigidbody>())
            body->AddForce(
                transform().forward() * static_cast<float>(ShootForce) * Time::deltaTime(),
                ForceMode::Force);
        // A shell that is no FireBall (which times itself out) goes after the same life.
        if (!shell->GetComponent<FireBall>()) Despawn(*shell, FireBall::kLifeSeconds);
    }
    if (SceneObject* dust = DustParticles.get())
        if (SceneObject* copy = dust_.Spawn(*dust, at, still)) {
            // A copy whose effect is already running is left alone instead of being started again.
            if (auto* ps = copy->GetComponent<ParticleSystem>(); ps && !ps->isPlaying()) ps->Play();
            Despawn(*copy, kEffectSeconds);
        }
    StartSequence(Shooting());
}

TimedSequence WarShip::Shooting() {
    shoot = false;
    co_await Wait(kReloadSeconds);
    shoot = true;
}

void shiphit::Start() {
    rb = Ref<Rigidbody>(GetComponent<Rigidbody>());
    shipCount = true;
}

void shiphit::Damage(const HitData& /*Data*/) {
    if (WarShip* gun = warshipScript.get()) gun->Dead = true;
    if (Rigidbody* body = rb.get()) body->isKinematic = false;
    // Another hit on the same hull finds shipCount false, so one ship can't be counted twice.
    if (shipCount) {
        ++ShipsDestroy;
        shipCount = false;
        const Transform* ship = transform().parent();
        Log::Info("Warship '{}' broken, {} broken",
                  ship ? ship->gameObject().name : gameObject().name, ShipsDestroy);
        // The wreck appears where the hull is but keeps the template's own rotation.
        if (SceneObject* wreck = BrokenShip.get())
            if (SceneObject* copy = world().Instantiate(*wreck, transform().position(),
                                                        wreck->transform().rotation()))
                copy->SetActive(true);
        // Timeline is still used below, so this component has to outlive the call until the method
        // returns.
        world().Destroy(gameObject());
    }
    if (ShipsDestroy >= 6) {
        Log::Info("Every warship is broken");
        Timeline.Invoke();
        // Back to 0 after the event, so listeners still read the full count, and the next round
        // needs six ships again.
        ShipsDestroy = 0;
        TankBullet::PlayerDamge = 100;
    }
}
