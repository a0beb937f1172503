// Tank guns and tank deaths.
#include "game/levels/tank.h"

#include <string>

#include "game/character/as_methods.h"
#include "game/core/activity_manager.h"
#include "game/core/game_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_system.h"
#include "platform/ui/widgets.h"

// Aims and fires a tank's gun, and takes the tank apart when its hull is hit. TankShoot turns the
// gun, sends pooled copies of the dust and shell out of the muzzle, then leaves the reload to
// StopFire. Damage links the two classes: it looks up the gun from the hull and clears its
// forceBool, which ends both aiming and firing. The same hit starts Destruction, which leads on to
// DisableTanks, and the hit that brings the shared count to zero also starts LevelComplete.
void tank::Start() {
    if (GameManager* g = GameManager::Instance()) Player = g->playerShootPoint;
    fireBool = true;
    forceBool = true;
}

void tank::OnDestroy() {
    shells_.Clear();
    dust_.Clear();
}

// Aiming comes before the reload test, so a living gun follows its target between shots too.
void tank::TankShoot() {
    SceneObject* aim = Player.get();
    if (forceBool && aim) {
        const vec3 target = aim->transform().position();
        if (SceneObject* turret = A.get()) ASMethods::LookAt(target, &turret->transform());
        if (SceneObject* barrel = B.get()) barrel->transform().LookAt(target);
    }
    if (!fireBool || !forceBool) return;
    SceneObject* muzzle = SpawnPoint.get();
    // Leaving here starts no reload, so the gun stays loaded.
    if (!muzzle) return;
    const vec3 at = muzzle->transform().position();
    if (ParticleSystem* dust = Dustparticles.get())
        if (SceneObject* copy = dust_.Spawn(dust->gameObject(), at, math::kIdentity)) {
            if (auto* ps = copy->GetComponent<ParticleSystem>()) ps->Play();
            Despawn(*copy, kShellSeconds);
        }
    if (SceneObject* shell = FireBall.get())
        if (SceneObject* copy = shells_.Spawn(*shell, at, math::kIdentity)) {
            // The copy is spawned unrotated, so the direction of the push has to come from the
            // muzzle.
            if (auto* body = copy->GetComponent<Rigidbody>())
                body->AddForce(muzzle->transform().forward() * static_cast<float>(FireballSpeed),
                               ForceMode::Force);
            // Copies get 2 s and the reload takes 3 s, so each is due back before the next shot.
            Despawn(*copy, kShellSeconds);
        }
    // The leading :: picks the type, because inside this class plain AudioSource means the member.
    if (::AudioSource* a = AudioSource.get()) a->PlayOneShot(TanksFire);
    StartSequence(StopFire());
}

TimedSequence tank::StopFire() {
    fireBool = false;
    co_await Wait(kReloadSeconds);
    fireBool = true;
}

void tankHit::Start() {
    Tanks = 7;
    rb = Ref<Rigidbody>(GetComponent<Rigidbody>());
    ShowTanks();
}

void tankHit::ShowTanks() {
    ActivityManager* m = ActivityManager::Instance();
    if (Text* label = m ? m->TanksText.get() : nullptr) label->SetText(std::to_string(Tanks));
}

void tankHit::Damage(const HitData& /*Data*/) {
    tank* gun = GetComponentInChildren<tank>(true);
    if (Rigidbody* body = rb.get()) body->AddForce(transform().up() * 35.0f, ForceMode::Force);
    // Later hits still push the body above, but find forceBool cleared and neither count nor start
    // the sequences again. The flag must therefore be cleared only after this test.
    if (gun && gun->forceBool) {
        StartSequence(Destruction());
        if (SceneObject* o = blastParticles.get()) o->SetActive(true);
        if (SceneObject* o = FirePArticles.get()) o->SetActive(true);
        --Tanks;
        ShowTanks();
        Log::Info("Tank '{}' destroyed, {} left", gameObject().name, Tanks);
        if (Tanks == 0) StartSequence(LevelComplete());
    }
    if (gun) gun->forceBool = false;
}

TimedSequence tankHit::Destruction() {
    co_await Wait(0.5f);
    // Goes off before the parts get boxes of their own, so that they don't collide with the hull
    // they come from.
    if (auto* own = GetComponent<Collider>()) own->SetEnabled(false);
    for (SceneObject* part : {head.get(), TankBase.get()}) {
        if (!part) continue;
        part->AddComponent<Rigidbody>();
        part->AddComponent<BoxCollider>();
    }
    if (SceneObject* base = TankBase.get())
        if (auto* body = base->GetComponent<Rigidbody>())
            body->AddForce(transform().up() * 110.0f, ForceMode::Force);
    transform().SetPosition(transform().localPosition());
    if (SceneObject* h = head.get())
        if (auto* box = h->GetComponent<BoxCollider>()) {
            // The shape is built when the collider is enabled: build it again at the new size.
            box->SetEnabled(false);
            box->size = vec3{0.1f};
            box->SetEnabled(true);
        }
    StartSequence(DisableTanks());
}

TimedSequence tankHit::DisableTanks() {
    // Counted from the end of Destruction's 0.5 s, so the hull goes about 10.5 s after the hit,
    // when LevelComplete's 3 s are long over.
    co_await Wait(10);
    world().Destroy(gameObject());
}

TimedSequence tankHit::LevelComplete() {
    co_await Wait(3);
    // Set before the event, so its listeners already find the full count.
    Tanks = 7;
    Log::Info("Every tank is destroyed");
    LevelComplete1.Invoke();
}
