// The stream mini-game's physics step, its wandering marker and its sounds; the plain stream.
#include "game/weapons/gun_mechanics.h"

#include <algorithm>
#include <cmath>

#include "game/camera/camera_manager.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/touch_controls.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_system.h"
#include "platform/ui/widgets.h"

namespace {
constexpr float kGravity = 9.81f;

// One clip of `clips` at random; none from an empty list.
AudioClipRef AnyOf(const std::vector<AudioClipRef>& clips) {
    if (clips.empty()) return {};
    return clips[static_cast<size_t>(Random::Global().Range(0, static_cast<int>(clips.size())))];
}

// Playing a playing effect would start its run over; a held stream keeps flowing instead.
void KeepPouring(ParticleSystem& stream, bool pour) {
    if (pour && !stream.isPlaying())
        stream.Play();
    else if (!pour && stream.isPlaying())
        stream.Stop();
}
}  // namespace

void PourToward(ParticleSystem& stream, vec3 target) {
    Transform& t = stream.transform();
    const vec3 from = t.position();
    const float distance = glm::length(target - from);
    if (distance < 1e-3f) return;
    const float speed = std::max(stream.startSpeed, 0.1f);
    const float flight = distance / speed;
    // Aim above the target by the drop gravity gives the drops on the way, so the arc lands on it.
    const float drop = 0.5f * kGravity * stream.gravityModifier * flight * flight;
    t.LookAt(target + vec3(0, drop, 0));
    t.Rotate({90, 0, 0});  // the effect's up axis is where it emits
    stream.startLifetime = flight;
}

void GunMechanics::Start() {
    // With fewer than two aim points every draw repeats the last one, and the game never starts.
    const Transform* points = AimPoints.get();
    if (!points || points->childCount() < 2)
        Log::Warn("GunMechanics on '{}': AimPoints needs at least two aim points",
                  gameObject().name);
    if (Slider* s = AttackGuage.get()) s->SetValue(TotalAmount / 100);
    if (Slider* s = EnemyDamageGuage.get()) s->SetValue(currentDamageStatus / 100);
}

// The game stops with its marker: the stream and the splash with it. A move cut short by the
// deactivation would otherwise leave the marker waiting for it forever.
void GunMechanics::OnDisable() {
    hasArrived = false;
    m_Input = false;
    if (ParticleSystem* stream = PeeParticle.get()) stream->Stop();
    if (ParticleSystem* impact = Impact.get()) impact->Stop();
}

void GunMechanics::FixedUpdate() {
    // 1. The marker draws its next aim point once it has rested.
    if (!hasArrived) {
        CalculatePoint();
        if (currentPoint == oldPoint) return;
        oldPoint = currentPoint;
        hasArrived = true;
        if (Transform* points = AimPoints.get())
            if (Transform* point = points->GetChild(static_cast<size_t>(currentPoint)))
                StartSequence(MoveToPoint(point->position(), point->rotation()));
    }
    // 2. The button.
    const TouchControls* in = TouchControls::Current();
    m_Input = in && in->GetButton("Pee");
    if (ParticleSystem* stream = PeeParticle.get()) KeepPouring(*stream, m_Input);
    // 3. The cross-hair tells whether the line meets a target, held or not.
    RaycastCheck(&GunMechanics::AimIn, &GunMechanics::AimOut);
    // 4. Pouring, or the release that re-arms the sounds.
    if (m_Input) {
        RaycastCheck(&GunMechanics::PeeHit, &GunMechanics::PeeDefault);
        ::AudioSource* voice = BabyAudioSource.get();
        if (canPlaySound && voice && !voice->isPlaying()) {
            voice->PlayOneShot(AnyOf(BabySfx));
            canPlaySound = false;
        }
    } else {
        WaitForNextSound = 0;
        Dodge = false;
        Hit = false;
        canPlaySound = true;
    }
    // 5. The target's reactions.
    if (Animator* target = Target.get()) {
        target->SetBool("Hit", Hit);
        target->SetBool("Dodge", Dodge);
    }
    // 6. The stream follows the marker.
    AimStream();
    // 7. Won or lost.
    CheckStatus();
    // 8. The sound gap runs down.
    if (WaitForNextSound > 0) WaitForNextSound -= Time::fixedDeltaTime();
}

void GunMechanics::AimStream() {
    ParticleSystem* stream = PeeParticle.get();
    if (!stream) return;
    // The drops end where the line meets the target, not inside it.
    PourToward(*stream, lineHit_ ? hitpoint : transform().position());
}

void GunMechanics::CalculatePoint() {
    const Transform* points = AimPoints.get();
    const int count = points ? static_cast<int>(points->childCount()) : 0;
    currentPoint = count > 0 ? Random::Global().Range(0, count) : 0;
}

TimedSequence GunMechanics::MoveToPoint(vec3 targetPos, quat targetRot) {
    float timer = 0;
    const vec3 startPos = transform().position();
    const quat startRot = transform().rotation();
    while (timer < movementDuration) {
        timer += Time::deltaTime();
        const float k = std::min(timer / movementDuration, 1.0f);
        transform().SetLocalPosition(math::Lerp(startPos, targetPos, k));
        // Normalised linear blend, taking the short way round.
        const quat to = glm::dot(startRot, targetRot) < 0 ? -targetRot : targetRot;
        transform().SetLocalRotation(glm::normalize(startRot * (1 - k) + to * k));
        co_await NextFrame();
    }
    if (ParticleSystem* impact = Impact.get()) impact->Stop();
    co_await Wait(waitBeforeMoving);
    hasArrived = false;
}

void GunMechanics::RaycastCheck(void (GunMechanics::*TrueAction)(),
                                void (GunMechanics::*FalseAction)()) {
    lineHit_ = false;
    if (const ParticleSystem* stream = PeeParticle.get()) {
        const vec3 from = stream->transform().position();
        const vec3 direction = transform().position() - from;
        RaycastHit hit;
        if (glm::length(direction) > 1e-6f &&
            Physics::Raycast(from, glm::normalize(direction), hit,
                             std::numeric_limits<float>::infinity(), layerMask)) {
            hitpoint = hit.point;
            lineHit_ = true;
        }
    }
    (this->*(lineHit_ ? TrueAction : FalseAction))();
}

void GunMechanics::PeeHit() {
    Dodge = false;
    Hit = true;
    Progress();
    Fire();
    if (ParticleSystem* impact = Impact.get()) {
        impact->transform().SetPosition(hitpoint);
        if (!impact->isPlaying()) impact->Play();
    }
    if (CameraManager* camera = CameraManager::Instance()) camera->Shake();
    PlaySFX(AnyOf(HitSfx));
}

void GunMechanics::PeeDefault() {
    Dodge = true;
    Hit = false;
    Fire();
    if (ParticleSystem* impact = Impact.get()) impact->Stop();
    PlaySFX(AnyOf(DodgeSfx));
}

void GunMechanics::AimIn() {
    if (Image* cross = CrossHair.get()) cross->SetColor(onTarget);
}

void GunMechanics::AimOut() {
    if (Image* cross = CrossHair.get()) cross->SetColor(offTarget);
}

void GunMechanics::Progress() {
    currentDamageStatus += Damage;
    if (Slider* s = EnemyDamageGuage.get()) s->SetValue(currentDamageStatus / 100);
}

void GunMechanics::Fire() {
    TotalAmount -= AttackAmount;
    if (Slider* s = AttackGuage.get()) s->SetValue(TotalAmount / 100);
}

void GunMechanics::PlaySFX(AudioClipRef clip) {
    ::AudioSource* source = _audioSource.get();
    if (!source || source->isPlaying() || WaitForNextSound > 0) return;
    source->PlayOneShot(clip);
    WaitForNextSound = kSoundGap;
}

void GunMechanics::CheckStatus() {
    // Both run in the same step: an empty supply fails first, even on the winning step.
    if (TotalAmount <= 0 && !OnFailedEvents.empty()) {
        OnFailedEvents.Invoke();
        gameObject().SetActive(false);
    }
    if (currentDamageStatus >= 100 && !OnCompleteEvents.empty()) {
        OnCompleteEvents.Invoke();
        gameObject().SetActive(false);
    }
}

void PeeGun::OnDisable() {
    held_ = false;
    if (ParticleSystem* stream = PeeParticle.get()) stream->Stop();
}

void PeeGun::Update() {
    const TouchControls* in = TouchControls::Current();
    const bool held =
        in && ((!Key.empty() && in->KeyHeld(Key)) || (!Button.empty() && in->GetButton(Button)));
    ParticleSystem* stream = PeeParticle.get();
    if (held && !held_) {
        if (stream) stream->Play();
    } else if (!held && held_) {
        if (stream) stream->Stop();
        if (GunMechanics* gun = AimPoint.get())
            if (ParticleSystem* impact = gun->Impact.get()) impact->Stop();
    }
    held_ = held;
    if (stream)
        if (const Transform* aim = Aim.get()) PourToward(*stream, aim->position());
}
