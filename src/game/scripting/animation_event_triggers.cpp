// Animation-event dispatch.
#include "game/scripting/animation_event_triggers.h"

#include "game/camera/camera_manager.h"

void AnimationEventTriggers::EventTrigger(const std::string& str) {
    for (const AnimationEvents& e : AnimationCallBacks) {
        if (e.EventCallBack != str) continue;
        e.OnEventCallBack.Invoke();
        return;  // later records of the same name are never reached
    }
}

void AnimationEventTriggers::CameraShake(float force) {
    if (CameraManager* m = CameraManager::Instance()) m->Shake(force);
}
