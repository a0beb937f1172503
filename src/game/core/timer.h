// A mission countdown shown as minutes and seconds; when it runs out it hides itself and fires
// its end event (typically failing or completing the activity).
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/reflect/scene_event.h"

class Text;

class Timer : public Component {
  public:
    float TotalTime = 10;  // seconds of scaled time
    float timeRemaining = 0;
    bool timerIsRunning = false;
    Ref<Text> timeText;  // its parent object is the timer's panel
    SceneEvent OnTimerEndEvents;

    void Update() override;
    void StartTimer(bool state);
    void DisplayTime(float timeToDisplay);
};

// "mm:ss" of a remaining time, rounded up to the next whole second.
std::string CountdownLabel(float timeToDisplay);
