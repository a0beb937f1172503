// The bot's cargo levels: containers (7), the stone (9) and the cars (10). Each is the same round:
// walk into the volume the level shows now (a pick-up, the quay's edge, the breach, the lifter),
// take the action button it offers, and on the quay throw with the throw button. Under a load the
// ape only walks: the run button is gone, so the bot never presses it.
#include <cmath>
#include <initializer_list>

#include "app/autoplay.h"
#include "game/ui/ui_manager.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/touch_controls.h"
#include "platform/ui/button.h"

namespace {

// Metres from a volume's centre at which the bot stops walking: well inside it.
constexpr float kArrived = 1.0f;
// Seconds the bot leaves the level after a tap to answer it (the black-out, the swing).
constexpr float kSettle = 1.2f;

bool Shown(const SceneObject* o) {
    return o && o->activeInHierarchy();
}

// The first of `paths` on show, or nullptr.
SceneObject* FirstShown(World& world, std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (SceneObject* o = world.Find(p); Shown(o)) return o;
    return nullptr;
}

// Under a load the ape walks: for one turn the bot's run distance is out of reach.
class NoRunning {
  public:
    explicit NoRunning(float& runDistance) : runDistance_(runDistance), kept_(runDistance) {
        runDistance_ = INFINITY;
    }
    ~NoRunning() { runDistance_ = kept_; }
    NoRunning(const NoRunning&) = delete;
    NoRunning& operator=(const NoRunning&) = delete;

  private:
    float& runDistance_;
    float kept_;
};

}  // namespace

// The common part of a cargo round: wait for the last tap to be answered, then take the action
// button when it is offered. True when the bot has nothing else to do this frame.
bool AutoplayBot::CargoButtons(Turn& t, SceneObject* extraButton) {
    Release(t.in);
    cargoSettle_ -= t.dt;
    if (cargoSettle_ > 0) return true;
    UIManager* ui = UIManager::Instance();
    Button* action = ui ? ui->ActionButton.get() : nullptr;
    SceneObject* button = action && Shown(&action->gameObject()) ? &action->gameObject()
                          : Shown(extraButton)                   ? extraButton
                                                                 : nullptr;
    if (!button) return false;
    if (TapUi(*button)) cargoSettle_ = kSettle;
    return true;
}

void AutoplayBot::PlayContainers(Turn& t) {
    const NoRunning walk(runDistance);
    if (CargoButtons(t, world_.Find("HUD/Controls/ThrowButton"))) return;
    if (SceneObject* zone = FirstShown(world_, {"Level7/ThrowZone"})) {
        // Straight on to the quay's edge: the ape faces the barge when it gets there.
        WalkTo(t, {t.at.x, 0, zone->transform().position().z}, kArrived);
    } else if (SceneObject* pick = FirstShown(
                   world_, {"Level7/Pick0", "Level7/Pick1", "Level7/Pick2", "Level7/Pick3"})) {
        WalkTo(t, pick->transform().position(), kArrived);
    }
}

void AutoplayBot::PlayStone(Turn& t) {
    const NoRunning walk(runDistance);
    if (CargoButtons(t, nullptr)) return;
    if (SceneObject* goal = FirstShown(world_, {"Level9/Lift", "Level9/Breach"}))
        WalkTo(t, goal->transform().position(), kArrived);
}

void AutoplayBot::PlayCars(Turn& t) {
    const NoRunning walk(runDistance);
    if (CargoButtons(t, nullptr)) return;
    if (SceneObject* goal = FirstShown(
            world_, {"Level10/Place", "Level10/Pick0", "Level10/Pick1", "Level10/Pick2"}))
        WalkTo(t, goal->transform().position(), kArrived);
}
