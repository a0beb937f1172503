// The bot's story level and its reading of conversations: it walks up to the harbourmaster, takes
// the action button to talk, taps through the conversation and follows the quay to the lighthouse.
#include <cmath>

#include "app/autoplay.h"
#include "game/scripting/dialogue.h"
#include "game/ui/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/touch_controls.h"
#include "platform/ui/tween_animation.h"
#include "platform/ui/ui.h"

namespace {

// Seconds a fully typed sentence stays before the bot taps next: long enough to be read.
constexpr float kReadTime = 0.8f;
// Metres from a volume's centre at which the bot stops walking: well inside it.
constexpr float kArrived = 2.0f;

bool Shown(const SceneObject* o) {
    return o && o->activeInHierarchy();
}

}  // namespace

bool AutoplayBot::TapUi(SceneObject& o) {
    UiInput* pointer = UiInput::Current();
    vec2 p;
    if (!pointer || tapCooldown_ > 0 || !ScreenCenterOf(o, p)) return false;
    pointer->PointerDown(p);
    pointer->PointerUp(p);
    tapCooldown_ = 0.3f;
    return true;
}

bool AutoplayBot::ReadDialogue(TouchControls& in) {
    DialogueManager* talk = DialogueManager::Instance();
    if (!talk || !talk->isDialoging) {
        readClock_ = 0;
        return false;
    }
    Release(in);
    if (talk->typing()) {
        readClock_ = 0;
        return true;
    }
    readClock_ += Time::unscaledDeltaTime();
    TweenAnimation* box = talk->DialogueBox.get();
    Button* next = box ? box->GetComponentInChildren<Button>() : nullptr;
    if (next && readClock_ >= kReadTime && TapUi(next->gameObject())) readClock_ = 0;
    return true;
}

void AutoplayBot::PlayStory(Turn& t) {
    // Offered the action button (at the harbourmaster): take it.
    UIManager* ui = UIManager::Instance();
    if (Button* action = ui ? ui->ActionButton.get() : nullptr;
        action && Shown(&action->gameObject())) {
        Release(t.in);
        TapUi(action->gameObject());
        return;
    }
    // First the talk by the harbourmaster, then the lighthouse at the quay's end.
    const SceneObject* goal = world_.Find("Level5/TalkSpot");
    if (!Shown(goal)) goal = world_.Find("Level5/Goal");
    if (!Shown(goal) || WalkTo(t, goal->transform().position(), kArrived)) Release(t.in);
}
