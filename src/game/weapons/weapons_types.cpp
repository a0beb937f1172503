// Weapons and enemies types for scene data.
#include "game/weapons/weapons_types.h"

#include <cmath>

#include "game/character/character_controller.h"
#include "game/combat/character_health.h"
#include "game/combat/combat_mechanics.h"
#include "game/weapons/ai_chase_range.h"
#include "game/weapons/ai_controller.h"
#include "game/weapons/gun_mechanics.h"
#include "game/weapons/throw_controller.h"
#include "game/weapons/weapon_axe.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_codec.h"
#include "platform/audio/audio_source.h"
#include "platform/camera/impulse_source.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/transform.h"
#include "platform/nav/nav.h"
#include "platform/reflect/registry.h"
#include "platform/render/particle_system.h"
#include "platform/ui/widgets.h"

// Ties the weapon and enemy component classes to the names that scene data uses for them. Each
// chain names a type, then its fields, some with a predicate and a phrase describing the values it
// accepts, then the operations that can be called by name. The quoted strings stand apart from the
// C++ identifiers, so renaming a member must leave its string alone if existing data is still to
// match. The range predicates on floats are written so that NaN fails them too, because a
// comparison with NaN is false.
void RegisterWeaponTypes(Registry& r) {
    // Both ends of the ranges count: a StoppingDistance of 0 or of 1000 passes. The phrase after
    // each predicate repeats its limits by hand, so the two have to be changed together.
    r.Component<AIController>("AIController")
        .Field("target", &AIController::target)
        .Field(
            "StoppingDistance", &AIController::StoppingDistance,
            [](float v) { return v >= 0 && v <= 1000; }, "a distance of 0 to 1000 metres")
        .Field("Combat", &AIController::Combat)
        .Field("Debug", &AIController::Debug)
        .Field(
            "WaitTime", &AIController::WaitTime, [](float v) { return v >= 0 && v <= 3600; },
            "0 to 3600 seconds")
        .Field("m_TimlineController", &AIController::m_TimlineController)
        .Operation("SetTarget", &AIController::SetTarget)
        .Operation("SetTargetPlayer", &AIController::SetTargetPlayer)
        .Operation("TargetisPlayer", &AIController::TargetisPlayer)
        .Operation("StopAgent", &AIController::StopAgent)
        .Operation("SetTimelineDestination", &AIController::SetTimelineDestination);

    // Unlike the stopping distance above, Range excludes 0, so a chase area always has some
    // extent, while 10000 itself still passes.
    r.Component<AIChaseRange>("AIChaseRange")
        .Field("Home", &AIChaseRange::Home)
        .Field(
            "Range", &AIChaseRange::Range, [](float v) { return v > 0 && v <= 10000; },
            "a range above 0 and at most 10000 metres");

    // The animator, the rigid body, the axe script and the authored hand pose are left out of this
    // list, so scene data cannot set them through it. returnTime is held to 0 to 1 because it is
    // the parameter of a quadratic Bezier curve, which runs on past its end points outside that
    // range. WeaponThrow is an operation of its own beside the button's, since the animation, not
    // the button press, decides when the axe leaves the hand.
    r.Component<ThrowController>("ThrowController")
        .Field(
            "returnTime", &ThrowController::returnTime, [](float v) { return v >= 0 && v <= 1; },
            "a share of the return curve, 0 to 1")
        .Field("weapon", &ThrowController::weapon)
        .Field("hand", &ThrowController::hand)
        .Field("spine", &ThrowController::spine)
        .Field("curvePoint", &ThrowController::curvePoint)
        .Field(
            "throwPower", &ThrowController::throwPower,
            [](float v) { return v >= 0 && v <= 10000; }, "an impulse of 0 to 10000")
        .Field("cameraZoomOffset", &ThrowController::cameraZoomOffset)
        .Field("walking", &ThrowController::walking)
        .Field("aiming", &ThrowController::aiming)
        .Field("hasWeapon", &ThrowController::hasWeapon)
        .Field("pulling", &ThrowController::pulling)
        .Field("virtualCamera", &ThrowController::virtualCamera)
        .Field("impulseSource", &ThrowController::impulseSource)
        .Operation("AxeThrowButton", &ThrowController::AxeThrowButton)
        .Operation("WeaponThrow", &ThrowController::WeaponThrow)
        .Operation("WeaponStartPull", &ThrowController::WeaponStartPull)
        .Operation("WeaponCatch", &ThrowController::WeaponCatch);

    // The sign of rotationSpeed gives the direction of the spin, so the limit is on the absolute
    // value: -720 turns the axe twice a second the other way. The damage of a cut is a constant of
    // the class and cannot be tuned from here.
    r.Component<WeaponAxe>("WeaponAxe")
        .Field("activated", &WeaponAxe::activated)
        .Field(
            "rotationSpeed", &WeaponAxe::rotationSpeed,
            [](float v) { return std::abs(v) <= 100000; },
            "a spin of at most 100000 degrees per second either way");
    // A negative strength only mirrors the motion, because the offset is the sine of the time
    // multiplied by it: at a sine of 0.5, a strength of 4 lifts the pick-up by 2 metres and -4
    // lowers it by 2. _startPosition is not offered, as Start overwrites it with the object's own
    // position.
    r.Component<AxeMoving>("AxeMoving")
        .Field(
            "FloatStrength", &AxeMoving::FloatStrength, [](float v) { return std::abs(v) <= 1000; },
            "at most 1000 metres either way");
    // The class has no members of its own; the entry is there so that the name resolves to a type.
    r.Component<LevelAxeHandler>("LevelAxeHandler");
    // Health may be left unset: AxeTarget::AiHealth then looks up the hierarchy for a
    // CharacterHealth.
    r.Component<AxeTarget>("AxeTarget").Field("Health", &AxeTarget::Health);

    // Amounts are gauge units (the gauges show them out of 100); a step's cost or gain beyond a
    // whole gauge, or a negative one, is a typing slip in the data.
    const auto amount = [](float v) { return v >= 0 && v <= 1000; };
    // Tighter than the check for totals: 150 passes for TotalAmount but not for AttackAmount,
    // where 100 already covers a whole gauge in one step.
    const auto perStep = [](float v) { return v >= 0 && v <= 100; };
    const auto seconds = [](float v) { return v >= 0 && v <= 3600; };
    // currentPoint and oldPoint are checked from below only, because a predicate sees its own
    // value and not the length of AimPoints; the upper limit depends on that list.
    // currentDamageStatus uses the wider check for totals, while Damage, the amount of one step,
    // uses the narrower one. The spelling of names such as AttackGuage is part of the key the data
    // uses.
    r.Component<GunMechanics>("GunMechanics")
        .Field("TotalAmount", &GunMechanics::TotalAmount, amount, "0 to 1000")
        .Field("AttackAmount", &GunMechanics::AttackAmount, perStep, "0 to 100 per step")
        .Field("Cooltime", &GunMechanics::Cooltime, seconds, "0 to 3600 seconds")
        .Field("FireRate", &GunMechanics::FireRate, seconds, "0 to 3600 seconds")
        .Field("Impact", &GunMechanics::Impact)
        .Field("PeeParticle", &GunMechanics::PeeParticle)
        .Field("AttackGuage", &GunMechanics::AttackGuage)
        .Field("CrossHair", &GunMechanics::CrossHair)
        .Field("movementDuration", &GunMechanics::movementDuration, seconds, "0 to 3600 seconds")
        .Field("waitBeforeMoving", &GunMechanics::waitBeforeMoving, seconds, "0 to 3600 seconds")
        .Field("hasArrived", &GunMechanics::hasArrived)
        .Field("AimPoints", &GunMechanics::AimPoints)
        .Field("onTarget", &GunMechanics::onTarget)
        .Field("offTarget", &GunMechanics::offTarget)
        .Field(
            "currentPoint", &GunMechanics::currentPoint, [](int v) { return v >= 0; },
            "an aim point index of 0 or more")
        .Field(
            "oldPoint", &GunMechanics::oldPoint, [](int v) { return v >= 0; },
            "an aim point index of 0 or more")
        .Field("TargetTag", &GunMechanics::TargetTag)
        .Field("Target", &GunMechanics::Target)
        .Field("layerMask", &GunMechanics::layerMask)
        .Field("Damage", &GunMechanics::Damage, perStep, "0 to 100 per step")
        .Field("EnemyDamageGuage", &GunMechanics::EnemyDamageGuage)
        .Field("currentDamageStatus", &GunMechanics::currentDamageStatus, amount, "0 to 1000")
        .Field("OnCompleteEvents", &GunMechanics::OnCompleteEvents)
        .Field("OnFailedEvents", &GunMechanics::OnFailedEvents)
        .Field("m_Input", &GunMechanics::m_Input)
        .Field("Dodge", &GunMechanics::Dodge)
        .Field("Hit", &GunMechanics::Hit)
        .Field("canPlaySound", &GunMechanics::canPlaySound)
        .Field("hitpoint", &GunMechanics::hitpoint)
        .Field("_audioSource", &GunMechanics::_audioSource)
        .Field("BabyAudioSource", &GunMechanics::BabyAudioSource)
        .Field("HitSfx", &GunMechanics::HitSfx)
        .Field("DodgeSfx", &GunMechanics::DodgeSfx)
        .Field("BabySfx", &GunMechanics::BabySfx)
        .Field("WaitForNextSound", &GunMechanics::WaitForNextSound, seconds, "0 to 3600 seconds")
        .Operation("CalculatePoint", &GunMechanics::CalculatePoint)
        .Operation("PeeHit", &GunMechanics::PeeHit)
        .Operation("PeeDefault", &GunMechanics::PeeDefault)
        .Operation("AimIn", &GunMechanics::AimIn)
        .Operation("AimOut", &GunMechanics::AimOut)
        .Operation("Progress", &GunMechanics::Progress)
        .Operation("Fire", &GunMechanics::Fire)
        .Operation("CheckStatus", &GunMechanics::CheckStatus);

    // None of these fields has a predicate, so no range is declared for them, and the type offers
    // no operations.
    r.Component<PeeGun>("PeeGun")
        .Field("PeeParticle", &PeeGun::PeeParticle)
        .Field("Aim", &PeeGun::Aim)
        .Field("AimPoint", &PeeGun::AimPoint)
        .Field("Key", &PeeGun::Key)
        .Field("Button", &PeeGun::Button);
}
