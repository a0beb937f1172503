// Delayed scene events and the timed self-destroy.
#include "game/scripting/event_triggers.h"

#include <cmath>
#include <string>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"

void EventTriggersDelay::OnEnable() {
    StartSequence(Fire());
}

TimedSequence EventTriggersDelay::Fire() {
    co_await Wait(EnableDelay);
    OnActivateEvent.Invoke();
}

void DelayTriggerEvent::TriggerEvent(float time) {
    StartSequence(Countdown(std::isfinite(time) ? std::max(time, 0.0f) : 0.0f));
}

TimedSequence DelayTriggerEvent::Countdown(float time) {
    if (!TimerText) {
        if (IgnoreTimeScale)
            co_await WaitRealtime(time);
        else
            co_await Wait(time);
    } else {
        // The label counts in scaled time whatever IgnoreTimeScale says: a paused game holds it.
        float remaining = time;
        while (remaining > 1e-5f) {
            Text* label = TimerText.get();
            if (!label) break;  // the label went away: fire without it
            label->gameObject().SetActive(true);
            remaining = std::max(remaining - Time::deltaTime(), 0.0f);
            label->text = std::to_string(static_cast<int>(std::lround(remaining)));
            co_await NextFrame();
        }
    }
    if (Text* label = TimerText.get()) label->gameObject().SetActive(false);
    Events.Invoke();
}

void TimedDestroy::Start() {
    StartSequence(DestroyLater());
}

TimedSequence TimedDestroy::DestroyLater() {
    co_await Wait(4);
    world().Destroy(gameObject());
}
