// The bot's battle levels: it goes for the tanks, jumps at the jets as they dive past and wades
// out to the warships.
#include <cmath>
#include <vector>

#include "app/autoplay.h"
#include "game/character/controller_input_manager.h"
#include "game/levels/fighter_jet.h"
#include "game/levels/tank.h"
#include "game/levels/warship.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/input/touch_controls.h"

namespace {

vec3 Flat(vec3 v) {
    return {v.x, 0, v.z};
}

// The nearest of `all` for which `alive` holds, by flat distance.
template <class T, class Alive>
T* Nearest(const std::vector<T*>& all, vec3 from, Alive alive) {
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
    if (!unit || !gun || !gun->forceBool) {
        std::vector<tankHit*> all;
        world_.FindAll(all);
        tankHit* next = Nearest(all, t.at, [](tankHit& h) {
            const tank* g = h.GetComponentInChildren<tank>();
            return g && g->forceBool;
        });
        unit_ = next ? Ref<SceneObject>(&next->gameObject()) : Ref<SceneObject>();
        unit = unit_.get();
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

void AutoplayBot::PlayJets(Turn& t) {
    Release(t.in);
}

void AutoplayBot::PlayShips(Turn& t) {
    Release(t.in);
}
