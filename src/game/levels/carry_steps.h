// What every carrying level shares: the touch controls the ape keeps while it carries, its slow
// walk under a load, and a guarded read of the handlers' scene-data lists.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/sequence/sequence.h"

class Animator;
class Transform;

namespace carry {

// The touch controls of a carrying ape: every entry of the HUD's `Controls` is hidden in list
// order, then the stick (entry 1) comes back, entry 0 (run) is hidden once more when
// `hideEntry0` (the cars level skips that step), and entry 3 (the action button) comes back.
// A HUD with fewer entries shows what it has and logs each missing entry.
void CarryControlSetUp(bool hideEntry0 = true);

// The carry speed: 2 s after it starts, the player walks at 2 m/s. Run it on the handler
// (`StartSequence(carry::CharcterSpeed())`) so it ends with the level.
TimedSequence CharcterSpeed();

// The player's animator (the game manager's `Player`), or nullptr.
Animator* PlayerAnimator();

// The black-out at a pick-up or a drop-off (the fader's black at once, then clear).
void ScreenFade();

// `t` becomes a child of `point` and takes its world position and rotation (nothing without a
// point).
void AttachTo(Transform& t, Transform* point);

// Switches the solid colliders of a load and its children: a load on the ape's shoulders must not
// shove its carrier (off while carried, back on when it is thrown).
void SetLoadSolid(SceneObject& load, bool solid);

// The handlers' win: the current activity completes and the next level unlocks.
void WinMission();

// Entry `index` of a handler's list, or nullptr with one log line naming the handler, the
// field and the index when the list is too short (or the entry is gone): a scene-data slip
// skips that one access and the level goes on.
template <class T>
T* Entry(const std::vector<Ref<T>>& list, int index, const Component& owner,
         std::string_view field);

// The log line of a list that is too short.
void ReportMissingEntry(const Component& owner, std::string_view field, int index, size_t size);

template <class T>
T* Entry(const std::vector<Ref<T>>& list, int index, const Component& owner,
         std::string_view field) {
    if (index >= 0 && static_cast<size_t>(index) < list.size()) {
        if (T* t = list[static_cast<size_t>(index)].get()) return t;
    }
    ReportMissingEntry(owner, field, index, list.size());
    return nullptr;
}

}  // namespace carry
