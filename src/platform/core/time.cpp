// Time:: reads the current world's clock.
#include "platform/core/time.h"

#include "platform/core/world.h"

namespace {
Clock& C() {
    return World::Current().clock();
}
}  // namespace

float Time::deltaTime() {
    return C().deltaTime;
}
float Time::unscaledDeltaTime() {
    return C().unscaledDeltaTime;
}
float Time::fixedDeltaTime() {
    return C().fixedDeltaTime;
}
float Time::timeScale() {
    return C().timeScale;
}
void Time::SetTimeScale(float scale) {
    C().timeScale = scale < 0 ? 0 : scale;
}
// Inside a physics step the clock reads the step's own time.
float Time::time() {
    return static_cast<float>(C().inFixedStep ? C().fixedTime : C().time);
}
float Time::unscaledTime() {
    return static_cast<float>(C().unscaledTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(C().realtimeSinceStartup);
}
int64_t Time::frameCount() {
    return C().frameCount;
}
