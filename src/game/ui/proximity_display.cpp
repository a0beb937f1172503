// The near-only HUD display.
#include "game/ui/proximity_display.h"

#include <algorithm>
#include <limits>

#include "game/core/game_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ui/canvas.h"

// Measures the distance from the player to the nearest active subject, turns it into a shown or
// hidden state and moves the alpha of the object's CanvasGroup towards that state. `Start` sets
// state and alpha at once, then `Update` repeats the measurement each frame and fades. With no
// player or no usable subject the distance is infinite, which hides the display.
float ProximityDisplay::Nearest() const {
    GameManager* g = GameManager::Instance();
    const Animator* player = g ? g->Player.get() : nullptr;
    if (!player) return std::numeric_limits<float>::infinity();
    const vec3 at = player->transform().position();
    float best = std::numeric_limits<float>::infinity();
    for (const Ref<Transform>& s : Subjects) {
        const Transform* t = s.get();
        if (!t || !t->gameObject().activeInHierarchy()) continue;
        best = std::min(best, glm::length(t->position() - at));
    }
    return best;
}

void ProximityDisplay::Start() {
    if (!GetComponent<CanvasGroup>())
        Log::Warn("ProximityDisplay on '{}' needs a CanvasGroup to fade", gameObject().path());
    // Starts hidden or shown at once: nothing fades in over the first frames of a level.
    showing_ = Nearest() <= ShowWithin;
    if (CanvasGroup* g = GetComponent<CanvasGroup>()) g->SetAlpha(showing_ ? 1.0f : 0.0f);
}

void ProximityDisplay::Update() {
    const float d = Nearest();
    // Between the two limits the last state stands: with 40 and 45, a player at 43 metres sees the
    // bar only if it was already showing.
    if (d <= ShowWithin)
        showing_ = true;
    else if (d > std::max(HideBeyond, ShowWithin))
        showing_ = false;
    CanvasGroup* g = GetComponent<CanvasGroup>();
    if (!g) return;
    const float goal = showing_ ? 1.0f : 0.0f;
    // The share of a full fade that this frame covers: with `FadeTime` 0.3, a frame of 0.015 s
    // moves alpha by 0.05, so a full fade takes about 20 frames. A `FadeTime` of 0 gives a step of
    // 1, which jumps straight to the goal.
    const float step = FadeTime > 0 ? Time::unscaledDeltaTime() / FadeTime : 1.0f;
    // The min and max stop alpha at the goal, so a long frame cannot overshoot. Once there, the
    // result equals the current alpha and the write below is skipped.
    const float a =
        g->alpha < goal ? std::min(goal, g->alpha + step) : std::max(goal, g->alpha - step);
    if (a != g->alpha) g->SetAlpha(a);
}
