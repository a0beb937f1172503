// Named animation events turned into scene events: the first record whose name matches fires.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/reflect/scene_event.h"

struct AnimationEvents {
    std::string EventCallBack;  // the event name, matched exactly
    SceneEvent OnEventCallBack;
};

class AnimationEventTriggers : public Component {
  public:
    std::vector<AnimationEvents> AnimationCallBacks;  // in priority order

    void EventTrigger(const std::string& str);
    // The camera manager's default shake, as strong as `force`.
    void CameraShake(float force);
};
