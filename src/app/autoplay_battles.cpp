// The bot's battle levels: it goes for the tanks, jumps at the jets as they dive past and wades
// out to the warships.
#include <cmath>
#include <vector>

#include "app/autoplay.h"
#include "game/character/controller_input_manager.h"
#include "game/levels/bomb_trigger.h"
#include "game/levels/fighter_jet.h"
#include "game/levels/tank.h"
#include "game/levels/warship.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/input/touch_controls.h"
#include "platform/ui/ui_input.h"

namespace {

// Drops the height, so ranges and headings are judged on the ground plane: a jet high overhead
// still counts as near.
vec3 Flat(vec3 v) {
    return {v.x, 0, v.z};
}

// The nearest of `all` for which `alive` holds, by flat distance.
template <class T, class Alive>
T* Nearest(const std::vector<T*>& all, vec3 from, Alive alive) {
    // Stays null when the list is empty or nothing in it passes `alive`; each caller checks for
    // that.
    T* best = nullptr;
    float bestDistance = INFINITY;
    for (T* u : all) {
        if (!alive(*u)) continue;
        const float d = glm::length(Flat(u->transform().position() - from));
        if (d < bestDistance) {
            bestDistance = d;
            best = u;
        }
    }
    return best;
}

}  // namespace

void AutoplayBot::PlayTanks(Turn& t) {
    SceneObject* unit = unit_.get();
    const tank* gun = unit ? unit->GetComponentInChildren<tank>() : nullptr;
    // The target is kept from frame to frame in `unit_` and chosen again only once it is gone or
    // its tank's `forceBool` has dropped, so the bot doesn't waver between two tanks at similar
    // distances.
    if (!unit || !gun || !gun->forceBool) {
        std::vector<tankHit*> all;
        world_.FindAll(all);
        tankHit* next = Nearest(all, t.at, [](tankHit& h) {
            const tank* g = h.GetComponentInChildren<tank>();
            return g && g->forceBool;
        });
        unit_ = next ? Ref<SceneObject>(&next->gameObject()) : Ref<SceneObject>();
        unit = unit_.get();
        // Progress is measured afresh for the new target, so time spent stuck on the way to the
        // last one doesn't set off a sidestep.
        progressClock_ = 0;
        lastPosition_ = t.at;
        if (unit) Log::Info("Autoplay: going for tank '{}'", unit->name);
    }
    if (!unit) {
        Release(t.in);
        return;
    }
    const vec3 hull = NearestSurface(*unit, t.at);
    if (WalkTo(t, hull, 2.5f)) PunchAt(t, hull);
}

// The jets' attack runs all dive low over the crossing: the bot waits there, faces the jet coming
// in, jumps as it nears and punches (or swats) at the top of the jump.
void AutoplayBot::PlayJets(Turn& t) {
    std::vector<fighterJet*> all;
    world_.FindAll(all);
    const vec3 head = t.at + vec3{0, 6.5f, 0};
    fighterJet* jet = Nearest(all, t.at, [](fighterJet& j) {
        // The FlightPath test also guards the code below, which uses the jet's path without a null
        // check.
        return j.jetCounterSet && j.GetComponentInParent<FlightPath>() != nullptr;
    });
    if (!jet) {
        Release(t.in);
        return;
    }
    const FlightPath* path = jet->GetComponentInParent<FlightPath>();
    const vec3 p = jet->transform().position();
    const vec3 toApe = Flat(t.at - p);
    const float across = glm::length(toApe);
    // Positive while the jet closes in. With the ape at x = 0 and a jet at x = 20 flying at -30,
    // `toApe` is -20 and the product 600; once it is past, at x = -5, the product is -150 and the
    // bot neither turns nor jumps for it.
    const bool coming = glm::dot(Flat(path->velocity()), toApe) > 0;
    const bool grounded = t.player.GetBool("OnGround");
    if (grounded) {
        if (!WalkTo(t, jetPost, 1.5f)) return;
        // `toApe` points from the jet to the ape, so it is negated to face the jet. Straight
        // overhead its length is near zero, and the ape's own heading stands in to avoid dividing
        // by it.
        const vec3 facing = across > 1e-3f ? -toApe / across : Flat(t.player.transform().forward());
        if (coming && glm::dot(Flat(t.player.transform().forward()), facing) < 0.9f)
            Steer(t.in, facing, t.input.m_Cam.get());
        else {
            t.in.SetAxis("Horizontal", 0);
            t.in.SetAxis("Vertical", 0);
        }
        if (coming && across < jumpLead && p.y - t.at.y < 12 && jumpCooldown_ <= 0) {
            Tap(t, "Jump");
            jumpCooldown_ = 1.2f;
        }
        return;
    }
    t.in.SetAxis("Horizontal", 0);
    t.in.SetAxis("Vertical", 0);
    if (glm::length(p - head) < strikeDistance && attackCooldown_ <= 0) {
        // Set before the choice of blow, so swat and punch share one 0.6 s pause.
        attackCooldown_ = 0.6f;
        swatNext_ = !swatNext_;
        // Swat and punch alternate, swat first; with no swat button on screen this turn falls
        // through to the punch.
        if (swatNext_ && ClickHud("HUD/Controls/SwatButton")) return;
        t.in.PressButton("Attack");
        attackHeld_ = true;
    }
}

// True means the tap was sent, not that the button acted on it. Unlike `TapUi` there is no
// cooldown here, so callers must pace their own clicks.
bool AutoplayBot::ClickHud(const char* path) {
    UiInput* ui = UiInput::Current();
    SceneObject* button = world_.Find(path);
    vec2 at;
    if (!ui || !button || !ScreenCenterOf(*button, at)) return false;
    ui->PointerDown(at);
    ui->PointerUp(at);
    return true;
}

// Wades out to the bomb and blasts it among the ships, then breaks the rest with its fists.
void AutoplayBot::PlayShips(Turn& t) {
    SceneObject* button = world_.Find("HUD/Controls/BlastButton");
    const BombTrigger* bomb = t.player.gameObject().GetComponent<BombTrigger>();
    if (button && bomb && bomb->enabled() && bomb->Bomb) {
        const vec3 at = bomb->Bomb->position();
        // Stops well inside the blast range: a Range of 10 brings the ape within 6 m of the bomb.
        if (!WalkTo(t, at, bomb->Range * 0.6f)) return;
        t.in.SetAxis("Horizontal", 0);
        t.in.SetAxis("Vertical", 0);
        if (bomb->canBlast && attackCooldown_ <= 0) {
            attackCooldown_ = 1;
            ClickHud("HUD/Controls/BlastButton");
        }
        // While the bomb can be used the ships are left alone, even when the blast isn't ready yet
        // and the ape just stands waiting.
        return;
    }
    SceneObject* unit = unit_.get();
    const shiphit* hull = unit ? unit->GetComponent<shiphit>() : nullptr;
    if (!hull || !hull->shipCount) {
        std::vector<shiphit*> all;
        world_.FindAll(all);
        shiphit* next = Nearest(all, t.at, [](shiphit& h) { return h.shipCount; });
        unit_ = next ? Ref<SceneObject>(&next->gameObject()) : Ref<SceneObject>();
        unit = unit_.get();
        progressClock_ = 0;
        lastPosition_ = t.at;
        if (const Transform* ship = unit ? unit->transform().parent() : nullptr)
            Log::Info("Autoplay: wading out to '{}'", ship->gameObject().name);
    }
    if (!unit) {
        Release(t.in);
        return;
    }
    const vec3 side = NearestSurface(*unit, t.at);
    if (WalkTo(t, side, 2.5f)) PunchAt(t, side);
}
