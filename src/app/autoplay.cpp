// The autoplay bot: the frame's common part, the city, and the moves every level shares.
#include "app/autoplay.h"

#include <cmath>
#include <vector>

#include "game/character/controller_input_manager.h"
#include "game/core/activity_manager.h"
#include "game/core/game_manager.h"
#include "game/cutscenes/timeline_manager.h"
#include "game/levels/building.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/touch_controls.h"
#include "platform/physics/physics.h"
#include "platform/timeline/timeline.h"
#include "platform/ui/button.h"

namespace {

vec3 Flat(vec3 v) {
    return {v.x, 0, v.z};
}

}  // namespace

vec3 AutoplayBot::NearestSurface(SceneObject& o, vec3 from) {
    colliders_.clear();  // kept between frames: the bot asks every frame
    o.GetComponentsInChildren<Collider>(colliders_);
    vec3 point = o.transform().position();
    float best = INFINITY;
    for (Collider* c : colliders_) {
        if (c->isTrigger || !c->simulated()) continue;
        const vec3 p = Physics::ClosestPoint(*c, from);
        const float d = glm::length(Flat(p - from));
        if (d < best) {
            best = d;
            point = p;
        }
    }
    return point;
}

// The nearest point of a building's walls (its colliders) to `from`; the building's own position
// when it has none in the physics world.
vec3 AutoplayBot::NearestWall(building& b, vec3 from) {
    return NearestSurface(b.gameObject(), from);
}

building* AutoplayBot::PickTarget(vec3 from) {
    building* best = nullptr;
    float bestDistance = INFINITY;
    // The world's own list of live buildings (in creation order): nothing is gathered.
    for (building* b : world_.Live<building>()) {
        if (b->BuildingDestroyed) continue;
        const vec3 wall = NearestWall(*b, from);
        const float d = glm::length(Flat(wall - from));
        if (d < bestDistance) {
            bestDistance = d;
            best = b;
        }
    }
    if (best)
        Log::Info("Autoplay: heading for '{}' ({:.1f} m away)", best->gameObject().name,
                  bestDistance);
    return best;
}

void AutoplayBot::Steer(TouchControls& in, vec3 dir, const Transform* camera) {
    // The input manager builds its move from the camera's flattened forward and right; undo that
    // so the stick points where the bot wants to go.
    vec3 forward{0, 0, 1}, right{1, 0, 0};
    if (camera) {
        forward = Flat(camera->forward());
        right = Flat(camera->right());
        if (glm::length(forward) < 1e-4f) forward = {0, 0, 1};
        forward = glm::normalize(forward);
        right = glm::length(right) < 1e-4f ? vec3{forward.z, 0, -forward.x} : glm::normalize(right);
    }
    float v = glm::dot(dir, forward), h = glm::dot(dir, right);
    const float len = std::sqrt(v * v + h * h);
    if (len > 1e-4f) {
        v /= len;
        h /= len;
    }
    in.SetAxis("Horizontal", h);
    in.SetAxis("Vertical", v);
}

void AutoplayBot::Release(TouchControls& in) {
    in.SetAxis("Horizontal", 0);
    in.SetAxis("Vertical", 0);
    if (attackHeld_) {
        in.ReleaseButton("Attack");
        attackHeld_ = false;
    }
    if (held_) {
        in.ReleaseButton(held_);
        held_ = nullptr;
    }
    in.ReleaseButton("Pee");  // the stream level holds it; letting go is a no-op elsewhere
}

bool AutoplayBot::SkipCutscene(float dt) {
    TimelineManager* m = TimelineManager::Instance();
    PlayableDirector* d = m ? m->timelineDirector() : nullptr;
    Button* skip = m ? m->SkipButton.get() : nullptr;
    if (!m || !m->IsTimelinePlaying() || !d || !d->isPlaying() || !skip ||
        !skip->gameObject().activeInHierarchy()) {
        cutsceneClock_ = 0;
        return false;
    }
    // A moment of the cutscene first, then the skip button, tapped as a thumb would.
    cutsceneClock_ += dt;
    if (cutsceneClock_ >= 0.75f && TapUi(skip->gameObject()))
        cutsceneClock_ = -1;  // once more later only if the cutscene goes on
    return true;
}

void AutoplayBot::SampleInput() {
    TouchControls* in = TouchControls::Current();
    GameManager* game = GameManager::Instance();
    if (!in || !game) return;
    tapCooldown_ -= Time::unscaledDeltaTime();
    if (ReadDialogue(*in)) return;  // a conversation has the controls
    Animator* player = game->Player.get();
    ControllerInputManager* input =
        player ? player->gameObject().GetComponent<ControllerInputManager>() : nullptr;
    const float dt = Time::unscaledDeltaTime();
    if (!player || !input || !input->CanControl) {
        Release(*in);
        SkipCutscene(dt);
        return;
    }
    // A tap lasts one frame: what was pressed last frame is let go now.
    if (attackHeld_) {
        in->ReleaseButton("Attack");
        attackHeld_ = false;
    }
    if (held_) {
        in->ReleaseButton(held_);
        held_ = nullptr;
    }
    attackCooldown_ -= dt;
    jumpCooldown_ -= dt;

    Turn t{*in, *input, *player, player->transform().position(), dt};
    const ActivityManager* activities = ActivityManager::Instance();
    // Until the mission has started there is nothing to play for.
    if (activities && !activities->currentActivity) {
        Release(*in);
        return;
    }
    switch (activities ? activities->m_CurrentAcvitiyIndex : 0) {
        case 1:
            return PlayTanks(t);
        case 2:
            return PlayJets(t);
        case 3:
            return PlayShips(t);
        case 4:
            return PlayMonster(t);
        case 5:
            return PlayStory(t);
        case 6:
            return PlayRescue(t);
        case 7:
            return PlayContainers(t);
        case 8:
            return PlayCarryPeople(t);
        case 9:
            return PlayStone(t);
        case 10:
            return PlayCars(t);
        case 11:
            return PlayStruggle(t);
        case 12:
            return PlayStream(t);
        case 13:
            return PlayAxe(t);
        default:
            return PlayCity(t);
    }
}

bool AutoplayBot::WalkTo(Turn& t, vec3 point, float within) {
    const vec3 to = Flat(point - t.at);
    const float distance = glm::length(to);
    if (distance <= within) return true;
    const vec3 dir = to / distance;
    // Walk (run when far); sidestep a while when walking gets nowhere.
    if (distance > runDistance && !t.input.m_Run) {
        t.in.PressButton("Run");
        t.in.ReleaseButton("Run");
    }
    progressClock_ += t.dt;
    if (progressClock_ > 1.5f) {
        if (glm::length(Flat(t.at - lastPosition_)) < 0.5f) {
            sidestep_ = 1.0f;
            sidestepSign_ = -sidestepSign_;
        }
        progressClock_ = 0;
        lastPosition_ = t.at;
    }
    vec3 go = dir;
    if (sidestep_ > 0) {
        sidestep_ -= t.dt;
        go = glm::normalize(vec3{dir.z, 0, -dir.x} * sidestepSign_ + dir * 0.3f);
    }
    Steer(t.in, go, t.input.m_Cam.get());
    return false;
}

void AutoplayBot::PunchAt(Turn& t, vec3 point) {
    // Keep the stick toward the target (the forward check stops the walk, the turn goes on) and
    // punch; presses during a swing chain the combo.
    const vec3 to = Flat(point - t.at);
    const float distance = glm::length(to);
    const vec3 dir = distance > 1e-3f ? to / distance : Flat(t.player.transform().forward());
    const float facing = glm::dot(Flat(t.player.transform().forward()), dir);
    if (facing < 0.95f)
        Steer(t.in, dir, t.input.m_Cam.get());
    else {
        t.in.SetAxis("Horizontal", 0);
        t.in.SetAxis("Vertical", 0);
    }
    if (attackCooldown_ <= 0) {
        t.in.PressButton("Attack");
        attackHeld_ = true;
        attackCooldown_ = 0.2f;
    }
}

void AutoplayBot::Tap(Turn& t, const char* button) {
    if (held_) return;
    t.in.PressButton(button);
    held_ = button;
}

void AutoplayBot::PlayCity(Turn& t) {
    if (!target_ || target_->BuildingDestroyed) {
        target_ = Ref<building>(PickTarget(t.at));
        progressClock_ = 0;
        lastPosition_ = t.at;
    }
    building* b = target_.get();
    if (!b) {
        Release(t.in);
        return;
    }
    const vec3 wall = NearestWall(*b, t.at);
    if (WalkTo(t, wall, reach)) PunchAt(t, wall);
}
