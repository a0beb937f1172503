// Scaled and real frame time. `Time::` reads the current world's clock, so game code can ask for
// the frame's step anywhere, as it would of the engine.
#pragma once

#include <cstdint>

struct Clock {
    float deltaTime = 0;  // scaled seconds of this frame (the fixed step inside physics steps)
    float unscaledDeltaTime = 0;    // real seconds of this frame
    float fixedDeltaTime = 0.02f;   // scaled seconds per physics step
    float maximumDeltaTime = 0.1f;  // at most this much scaled time is stepped by physics per frame
    float timeScale = 1;            // 0 freezes scaled time
    double time = 0;                // scaled seconds since start
    double fixedTime = 0;           // scaled time of the last physics step
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    int64_t frameCount = 0;
    int targetFrameRate = -1;  // -1: as fast as the platform allows
    bool inFixedStep = false;
};

class Time {
  public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float time();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static int64_t frameCount();
};
