// Health and damage feedback of a character: the accepted hit in its fixed order, the health loss
// and death steps, the bars, and the recovery and hit-pause sequences.
#include "game/combat/character_health.h"

#include "game/camera/camera_manager.h"
#include "game/character/as_methods.h"
#include "game/combat/shader_effect.h"
#include "game/core/activity.h"
#include "game/core/activity_manager.h"
#include "game/ui/ui_manager.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_system.h"
#include "platform/sequence/sequence.h"
#include "platform/ui/widgets.h"

namespace {
// A bar shows health as a share of the character's most. (Read out of a flat 100, a 500-health
// monster's bar sat full for four fifths of its fight; every other character's most is 100.)
float BarFill(float health, float most) {
    return health / (most > 0 ? most : 100);
}
}  // namespace

void CharacterHealth::FetchParts() {
    if (parts_.fetched) return;
    parts_.fetched = true;
    // The model (and its animator) may be a child of the character's root.
    Animator* a = GetComponent<Animator>();
    if (!a) a = GetComponentInChildren<Animator>(true);
    parts_.animator = Ref<Animator>(a);
    parts_.body = Ref<Rigidbody>(GetComponent<Rigidbody>());
    parts_.audio = Ref<AudioSource>(GetComponent<AudioSource>());
    parts_.effect = Ref<ShaderEffect>(GetComponentInChildren<ShaderEffect>(true));
    currentHealth = MaxHealth;
}

void CharacterHealth::Start() {
    FetchParts();
}

void CharacterHealth::Damage(const HitData& Data) {
    if (IsDead || Recovering) return;
    // A hit in the physics steps before this character's first frame still finds its parts.
    FetchParts();
    Animator* anim = parts_.animator.get();
    if (anim) {
        anim->SetBool("DamageReceiving", true);
        if (!Data.DamageAnimation.empty())
            anim->CrossFadeInFixedTime(Data.DamageAnimation, kFadeSeconds);
    }
    HealthLose(Data.Damage);
    if (Animator* enemy = Data.Enemy.get())
        ASMethods::LookAt(enemy->transform().position(), &transform());

    if (gameObject().activeInHierarchy()) {
        StartSequence(Recovery(Data.RecoverTime));
        StartSequence(HitPause(Data.HitPause(), Data.Enemy));
    }

    if (CameraManager* cam = CameraManager::Instance()) cam->Shake();
    if (ShaderEffect* fx = parts_.effect.get()) fx->DamageEffect();
    SpawnHitParticles(Data.HitPoint);
    OnDamage.Invoke();
}

void CharacterHealth::SpawnHitParticles(vec3 point) {
    ParticleSystem* templ = HitParticles.get();
    if (!templ) return;
    SceneObject* copy = world().Instantiate(templ->gameObject(), point,
                                            templ->transform().rotation(), &transform());
    if (!copy) return;
    // The template is usually kept switched off in the scene; its copies are meant to be seen.
    copy->SetActive(true);
    // One that plays on enable has started already; playing again would burst twice.
    if (auto* ps = copy->GetComponent<ParticleSystem>(); ps && !ps->isPlaying()) ps->Play();
    parts_.lastParticles = Ref<SceneObject>(copy);
}

void CharacterHealth::HealthLose(float Dmg) {
    const bool wasAlive = currentHealth > 0;
    currentHealth -= Dmg;
    if (currentHealth <= 0 && IsPlayer) ActivityFailed();
    // A corpse beaten further does not die again: OnDead once, when health crosses 0.
    if (currentHealth <= 0 && !IsPlayer && wasAlive) {
        if (UIManager* ui = UIManager::Instance()) {
            if (SceneObject* o = ui->AxeButton.get()) o->SetActive(false);
            if (SceneObject* o = ui->BrakkaHealth.get()) o->SetActive(false);
        }
        OnDead.Invoke();
    }
    if (HealthBar && MinHealth >= currentHealth && !IsDead) {
        Animator* anim = parts_.animator.get();
        if (anim && !anim->IsName("Dead")) anim->CrossFadeInFixedTime("Dead", kFadeSeconds);
        IsDead = true;
        if (anim) anim->SetBool("isdead", true);
        OnDead.Invoke();
        if (IsPlayer) {
            Invoke("ActivityFailed", kFailDelay);
            currentHealth = 100;
        }
    }
    ReduceHealth();
}

void CharacterHealth::ReduceHealth() {
    if (IsPlayer) {
        ActivityManager* am = ActivityManager::Instance();
        if (Image* img = am ? am->BrakkaHealthImg.get() : nullptr) {
            img->SetFillAmount(BarFill(currentHealth, MaxHealth));
            if (AudioSource* src = parts_.audio.get()) {
                if (HitSound) src->PlayOneShot(HitSound);
                if (VorgathCry) src->PlayOneShot(VorgathCry);
            }
        }
    }
    if (Image* bar = HealthBar.get()) bar->SetFillAmount(BarFill(currentHealth, MaxHealth));
    Invoke("AnimateHealth", kBarDelay);
}

void CharacterHealth::AnimateHealth() {
    Slider* bar = DamageBar.get();
    if (!bar) return;
    // A newer hit's tween takes over from the one still running.
    parts_.barTween.Kill();
    Ref<Slider> ref(bar);
    parts_.barTween = Tween::To([ref] { return ref ? ref->value : 0.0f; },
                                [ref](float v) {
                                    if (ref) ref->SetValue(v);
                                },
                                BarFill(currentHealth, MaxHealth), kBarSeconds)
                          .SetTarget(*bar);
}

void CharacterHealth::AiHealth(float a) {
    FetchParts();
    currentHealth += a;
    if (Image* bar = HealthBar.get()) bar->SetFillAmount(BarFill(currentHealth, MaxHealth));
}

void CharacterHealth::ActivityFailed() {
    ActivityManager* am = ActivityManager::Instance();
    if (Activity* act = am ? am->currentActivity.get() : nullptr) act->ActivityFailed();
    Log::Info("dead");
    currentHealth = 100;
}

// Runs up to its wait at once, so a second collider of this character in the same step is
// already ignored.
TimedSequence CharacterHealth::Recovery(float seconds) {
    Recovering = true;
    co_await Wait(seconds);
    Recovering = false;
}

TimedSequence CharacterHealth::HitPause(float seconds, Ref<Animator> enemy) {
    if (Animator* a = parts_.animator.get()) a->speed = kHitPauseSpeed;
    if (Animator* e = enemy.get()) e->speed = kHitPauseSpeed;
    parts_.pausedEnemies.push_back(enemy);
    co_await Wait(seconds);
    if (Animator* a = parts_.animator.get()) a->speed = 1;
    if (Animator* e = enemy.get()) e->speed = 1;
    auto& list = parts_.pausedEnemies;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == enemy) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
}

// Deactivation stops the sequences mid-wait; what they would have undone is undone here, or the
// character would stay immune and slowed for good once back.
void CharacterHealth::OnDisable() {
    Recovering = false;
    if (parts_.pausedEnemies.empty()) return;
    if (Animator* a = parts_.animator.get()) a->speed = 1;
    for (const Ref<Animator>& e : parts_.pausedEnemies)
        if (e) e->speed = 1;
    parts_.pausedEnemies.clear();
}
