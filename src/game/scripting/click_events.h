// A scene event fired when the player touches the object's collider: the press reaches it through
// the UI pointer's ray into the 3D scene (ScenePointer), or scene data fires it through Click().
#pragma once

#include "platform/core/component.h"
#include "platform/reflect/scene_event.h"
#include "platform/ui/ui_input.h"

class ClickEvents : public Component, public IPointerHandler {
  public:
    SceneEvent OnClick;

    void Click();
    // Fires on the press itself, as a tap on a 3D object should.
    void OnPointerDown(vec2 /*screen*/) override { Click(); }
};
