// The bot's people levels. The rescue (6): it walks to the lit marker, takes the action button
// to pick the person up and carries them into the shelter's drop zone. Carrying people (8): it
// walks into the lit pick-up ring, taps "Pick Up" and brings the seated person to the bus,
// walking all the way: the run button is gone while the ape carries.
#include <cmath>
#include <string>

#include "app/autoplay.h"
#include "game/ui/ui_manager.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/touch_controls.h"
#include "platform/ui/button.h"

namespace {

// Metres from a volume's centre at which the bot stops walking: well inside it.
constexpr float kInside = 1.5f;

// The first shown object of `level`/`prefix`1..4 (a lookup by path sees active objects only).
SceneObject* FirstShown(World& world, const std::string& level, const char* prefix) {
    for (int i = 1; i <= 4; ++i)
        if (SceneObject* o = world.Find(level + "/" + prefix + std::to_string(i))) return o;
    return nullptr;
}

}  // namespace

void AutoplayBot::PlayRescue(Turn& t) {
    // At a marker the action button offers the pick-up: take it.
    UIManager* ui = UIManager::Instance();
    if (Button* action = ui ? ui->ActionButton.get() : nullptr;
        action && action->gameObject().activeInHierarchy()) {
        Release(t.in);
        TapUi(action->gameObject());
        return;
    }
    // Carrying someone: the shelter's drop zone is lit. Otherwise the next marker is.
    SceneObject* goal = world_.Find("Level6/DropZone");
    if (!goal) goal = FirstShown(world_, "Level6", "Marker");
    if (!goal || WalkTo(t, goal->transform().position(), kInside)) Release(t.in);
}

void AutoplayBot::PlayCarryPeople(Turn& t) {
    if (SceneObject* pick = world_.Find("HUD/Controls/PickButton")) {
        Release(t.in);
        TapUi(*pick);
        return;
    }
    // A person on the shoulder: the bus's placement ring is lit. Otherwise the next pick-up is.
    SceneObject* goal = world_.Find("Level8/Placement");
    if (!goal) goal = FirstShown(world_, "Level8", "Pick");
    const float run = runDistance;
    runDistance = INFINITY;  // never the run button: it is hidden while carrying
    if (!goal || WalkTo(t, goal->transform().position(), kInside)) Release(t.in);
    runDistance = run;
}
