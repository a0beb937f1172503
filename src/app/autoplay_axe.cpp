// The bot's axe level (13): it faces the nearest raider and throws the axe through it with the
// axe button, calls it back (through the raider again) once it has stuck, and punches a raider
// that has come close while the axe is away.
#include <cmath>

#include "app/autoplay.h"
#include "game/character/controller_input_manager.h"
#include "game/combat/character_health.h"
#include "game/weapons/ai_controller.h"
#include "game/weapons/throw_controller.h"
#include "game/weapons/weapon_axe.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/touch_controls.h"

namespace {
constexpr const char* kAxeButton = "HUD/Controls/AxeButton";
constexpr float kThrowRange = 32;     // flat metres: farther, the axe lands short
constexpr float kMeleeRange = 4.5f;   // nearer, fists while the axe is away
constexpr float kAim = 0.985f;        // cosine of the facing error a throw allows
constexpr float kFlightLimit = 1.5f;  // seconds an unstuck axe may fly before it is called back

vec3 FlatOf(vec3 v) {
    return {v.x, 0, v.z};
}

bool Alive(const AIController& ai) {
    const auto* h = ai.GetComponent<CharacterHealth>();
    return h && !h->IsDead && h->currentHealth > 0;
}
}  // namespace

void AutoplayBot::PlayAxe(Turn& t) {
    ThrowController* thrower = t.player.gameObject().GetComponent<ThrowController>();
    if (!thrower || !thrower->enabled()) {
        Release(t.in);
        return;
    }
    SceneObject* raider = unit_.get();
    const AIController* brain = raider ? raider->GetComponent<AIController>() : nullptr;
    if (!raider || !brain || !raider->activeInHierarchy() || !Alive(*brain)) {
        AIController* next = NearestLevelEnemy(t.at);
        unit_ = next ? Ref<SceneObject>(&next->gameObject()) : Ref<SceneObject>();
        raider = unit_.get();
        if (raider) Log::Info("Autoplay: axing '{}'", raider->name);
    }
    if (!raider) {
        Release(t.in);
        return;
    }

    const vec3 body = raider->transform().position();
    const vec3 to = FlatOf(body - t.at);
    const float distance = glm::length(to);
    const vec3 dir = distance > 1e-3f ? to / distance : FlatOf(t.player.transform().forward());
    const float facing = glm::dot(FlatOf(t.player.transform().forward()), dir);
    const WeaponAxe* axe = thrower->weaponScript.get();
    axeClock_ += t.dt;

    if (thrower->hasWeapon) {
        if (distance > kThrowRange) {
            WalkTo(t, body, kThrowRange);
            return;
        }
        // Turn on the spot to face it, then throw; the throw animation takes a second.
        if (facing < kAim) {
            Steer(t.in, dir, t.input.m_Cam.get());
            return;
        }
        t.in.SetAxis("Horizontal", 0);
        t.in.SetAxis("Vertical", 0);
        if (axeClock_ > 1.2f && ClickHud(kAxeButton)) axeClock_ = 0;
        return;
    }
    // The axe is away: call it back once it lies still (or has flown long enough), and keep the
    // raider off with fists meanwhile.
    const bool stuck = axe && !axe->activated;
    if (!thrower->pulling && (stuck || axeClock_ > kFlightLimit) && ClickHud(kAxeButton))
        axeClock_ = 0;
    if (distance <= kMeleeRange)
        PunchAt(t, body);
    else if (facing < kAim)
        Steer(t.in, dir, t.input.m_Cam.get());
    else
        Release(t.in);
}
