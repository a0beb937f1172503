// A scene event fired when the player touches the object's collider. The touch itself comes from
// the pointer-on-collider path of physics and the camera; until then scene data and code fire it
// through Click().
#pragma once

#include "platform/core/component.h"
#include "platform/reflect/scene_event.h"

class ClickEvents : public Component {
  public:
    SceneEvent OnClick;

    void Click();
};
