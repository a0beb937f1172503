// Shell hits on the ape and flaming shells.
#include "game/levels/shells.h"

#include "game/core/activity_manager.h"
#include "game/levels/shell_pool.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/ui/widgets.h"

namespace {
// Every renderer of the shell, drawn or not.
void ShowShell(SceneObject& shell, bool shown) {
    if (auto* r = shell.GetComponent<Renderer>()) r->SetEnabled(shown);
}
}  // namespace

void TankBullet::OnEnable() {
    // A pooled shell flies again: drawn, and free to strike.
    struck_ = false;
    ShowShell(gameObject(), true);
}

void TankBullet::OnTriggerEnter(Collider& other) {
    Strike(other);
}

void TankBullet::OnCollisionEnter(Collider& other) {
    Strike(other);
}

void TankBullet::Strike(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    // A solid shell touching the ape's body and its trigger in one flight counts once.
    if (struck_) return;
    struck_ = true;
    const vec3 at = transform().position();
    if (ParticleSystem* fx = explosionParticles.get())
        if (SceneObject* copy = world().Instantiate(fx->gameObject(), at, math::kIdentity)) {
            copy->SetActive(true);
            if (auto* ps = copy->GetComponent<ParticleSystem>(); ps && !ps->isPlaying()) ps->Play();
            world().Destroy(*copy, kExplosionSeconds);
        }
    PlayerDamge -= 1;
    ShowShell(gameObject(), false);
    ActivityManager* m = ActivityManager::Instance();
    if (Image* img = m ? m->BrakkaHealthImg.get() : nullptr)
        img->SetFillAmount(img->fillAmount - 0.01f);
    StartSequence(DestroyParticles());
    if (PlayerDamge <= 0) {
        Log::Info("The shells have worn the ape down");
        if (m) m->CurrentActivityFailed();
        PlayerDamge = 100;  // full again for the next attempt
    }
}

TimedSequence TankBullet::DestroyParticles() {
    co_await Wait(kExplosionSeconds);
    Despawn(gameObject(), 0);
}

void FireBall::OnEnable() {
    if (auto* c = GetComponent<Collider>()) c->SetEnabled(true);
    ShowShell(gameObject(), true);
    if (SceneObject* o = explosion.get()) o->SetActive(false);
    if (SceneObject* o = fire.get()) o->SetActive(true);
    Despawn(gameObject(), kLifeSeconds);
}

void FireBall::OnCollisionEnter(Collider& /*other*/) {
    if (SceneObject* o = explosion.get()) o->SetActive(true);
    // Its collider goes, and with it the body's part in the physics world; the shell is used
    // again later, so nothing is removed for good.
    if (auto* c = GetComponent<Collider>()) c->SetEnabled(false);
    ShowShell(gameObject(), false);
    if (SceneObject* o = fire.get()) o->SetActive(false);
}
