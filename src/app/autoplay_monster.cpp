// The bot's monster level: it walks at the lizard monster and punches, and steps out of reach
// while the monster rears up for its maul, coming back in once the blow has come down.
#include "app/autoplay.h"
#include "game/character/controller_input_manager.h"
#include "game/combat/character_health.h"
#include "game/core/activity.h"
#include "game/core/activity_manager.h"
#include "game/weapons/ai_controller.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/touch_controls.h"

namespace {

// Past this much of the maul its blow has come down (the blow's window closes at 0.74).
constexpr float kBlowDone = 0.76f;
// Metres from the monster's middle that its maul cannot reach, with the ape's own girth.
constexpr float kOutOfReach = 8.5f;
// Seconds between taps of Run: a second tap before the first is seen would toggle it back off.
constexpr float kRunTapGap = 0.3f;

bool Mauling(const Animator& beast) {
    const std::string_view next = beast.GetNextStateName();
    if (next == "Attack1" || next == "Attack3") return true;
    return (beast.IsName("Attack1") || beast.IsName("Attack3")) &&
           beast.normalizedTime() < kBlowDone;
}

}  // namespace

AIController* AutoplayBot::NearestLevelEnemy(vec3 from) {
    std::vector<AIController*> all;
    world_.FindAll(all);
    const ActivityManager* activities = ActivityManager::Instance();
    const Activity* level = activities ? activities->currentActivity.get() : nullptr;
    AIController* nearest = nullptr;
    float best = INFINITY;
    for (AIController* ai : all) {
        const auto* h = ai->GetComponent<CharacterHealth>();
        if (!h || h->IsDead || h->currentHealth <= 0) continue;
        if (level && !ai->transform().IsChildOf(&level->transform())) continue;
        const float d = glm::length(ai->transform().position() - from);
        if (d < best) {
            best = d;
            nearest = ai;
        }
    }
    return nearest;
}

void AutoplayBot::PlayMonster(Turn& t) {
    SceneObject* monster = unit_.get();
    const CharacterHealth* health = monster ? monster->GetComponent<CharacterHealth>() : nullptr;
    if (!monster || !health || health->currentHealth <= 0) {
        AIController* next = NearestLevelEnemy(t.at);
        unit_ = next ? Ref<SceneObject>(&next->gameObject()) : Ref<SceneObject>();
        monster = unit_.get();
        if (monster) Log::Info("Autoplay: going for '{}'", monster->name);
    }
    if (!monster) {
        Release(t.in);
        return;
    }
    runTapCooldown_ -= t.dt;
    const vec3 body = monster->transform().position();
    const Animator* beast = monster->GetComponent<Animator>();
    if (beast && Mauling(*beast)) {
        // Run off along the line from the monster (no punching: a swing would root the ape). At
        // a walk the ape, pressed against the monster as it rears up, is still in reach when the
        // blow comes down. Run toggles: one tap, then time for the game to see it.
        vec3 away = t.at - body;
        away.y = 0;
        if (glm::length(away) < kOutOfReach) {
            away =
                glm::length(away) > 1e-3f ? glm::normalize(away) : -t.player.transform().forward();
            if (!t.input.m_Run && runTapCooldown_ <= 0) {
                t.in.PressButton("Run");
                t.in.ReleaseButton("Run");
                runTapCooldown_ = kRunTapGap;
            }
            Steer(t.in, away, t.input.m_Cam.get());
        } else {
            Release(t.in);
        }
        return;
    }
    if (WalkTo(t, body, 4.2f)) PunchAt(t, body);
}
