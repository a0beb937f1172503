// Feedback of a locked level card: a damped side-to-side shake, the refusal sound and a hint.
#include "game/ui/locked_level_card.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/math.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

void LockedLevelCard::OnPointerClick(vec2) {
    Button* b = GetComponent<Button>();
    if (b && b->IsInteractable()) return;  // an open card plays its level
    Refuse();
}

void LockedLevelCard::Refuse() {
    if (RectTransform* r = GetComponent<RectTransform>()) {
        if (shakeLeft_ <= 0) restX_ = r->anchoredPosition.x;
        shakeLeft_ = std::clamp(ShakeTime, 0.0f, 5.0f);
    }
    AudioSource* a = Audio.get();
    if (!a) a = GetComponent<AudioSource>();
    if (a && Sound) a->PlayOneShot(Sound);
    if (Text* t = Message.get()) {
        t->text = Hint;
        t->gameObject().SetActive(true);
        StartSequence(HideMessage(++messageTicket_));
    }
}

void LockedLevelCard::Update() {
    if (shakeLeft_ <= 0) return;
    RectTransform* r = GetComponent<RectTransform>();
    if (!r) return;
    // Real time: the screen may be shown with the game's clock stopped.
    shakeLeft_ -= Time::unscaledDeltaTime();
    if (shakeLeft_ <= 0) return EndShake();
    const float total = std::clamp(ShakeTime, 0.01f, 5.0f);
    const float done = 1 - shakeLeft_ / total;
    const float width = std::clamp(ShakeWidth, 0.0f, 200.0f);
    // Four swings, dying away.
    r->anchoredPosition.x = restX_ + width * (1 - done) * std::sin(done * 8 * math::kPi);
}

void LockedLevelCard::EndShake() {
    shakeLeft_ = 0;
    if (RectTransform* r = GetComponent<RectTransform>()) r->anchoredPosition.x = restX_;
}

// A card hidden mid-shake comes back where it belongs.
void LockedLevelCard::OnDisable() {
    if (shakeLeft_ > 0) EndShake();
}

TimedSequence LockedLevelCard::HideMessage(int ticket) {
    co_await WaitRealtime(std::clamp(MessageTime, 0.0f, 30.0f));
    if (ticket != messageTicket_) co_return;
    if (Text* t = Message.get()) t->gameObject().SetActive(false);
}
