// The countdown.
#include "game/core/timer.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ui/ui.h"

// Counts scaled time down while running, writes the label and fires the end event once time is up.
// The label adds a second before flooring: 59.5 left becomes 60.5 and reads 01:00.
std::string CountdownLabel(float timeToDisplay) {
    const float t = timeToDisplay + 1;  // 9.5 seconds left shows 10
    const float minutes = std::floor(t / 60);
    const float seconds =
        std::floor(std::fmod(t, 60.0f));  // fmod keeps the sign, as the display expects
    return fmt::format("{:02}:{:02}", static_cast<int>(minutes), static_cast<int>(seconds));
}

void Timer::Update() {
    if (!timerIsRunning) return;
    // A step from 0.01 to -0.01 still shows 00:00; the end event follows on the next Update.
    if (timeRemaining > 0) {
        timeRemaining -= Time::deltaTime();
        DisplayTime(timeRemaining);
        return;
    }
    Log::Info("Time has run out!");
    timeRemaining = 0;
    // Stops and refills the timer before the event, so a listener that calls StartTimer(true) is
    // not undone.
    StartTimer(false);
    OnTimerEndEvents.Invoke();
}

void Timer::StartTimer(bool state) {
    timeRemaining = TotalTime;
    if (Text* t = timeText.get()) {
        t->gameObject().SetActive(state);
        if (Transform* panel = t->transform().parent()) panel->gameObject().SetActive(state);
    }
    timerIsRunning = state;
}

void Timer::DisplayTime(float timeToDisplay) {
    if (Text* t = timeText.get()) t->text = CountdownLabel(timeToDisplay);
}
