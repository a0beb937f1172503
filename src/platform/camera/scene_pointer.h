// Touch on 3D objects: a ray from the main camera through the pointer into the physics scene.
// The UI pointer asks it for what lies behind every canvas; the collider the ray meets first is
// the touched object (its click handlers, such as a ClickEvents, take the press).
#pragma once

#include "platform/core/world.h"
#include "platform/ui/ui_input.h"

class ScenePointer : public EngineSystem, public IScenePointer {
  public:
    // Colliders on the "Ignore Raycast" layer are never touched; triggers are (touch areas are
    // usually trigger volumes).
    static constexpr int kIgnoreRaycastLayer = 2;
    float maxDistance = 1000;  // metres

    SceneObject* ObjectUnder(vec2 screen) override;
};
