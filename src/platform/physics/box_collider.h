// A box-shaped collider: the volume a touch or a contact is tested against. For now it is plain
// data that scene scripting switches on and off; the physics adapter builds its shapes from it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

class BoxCollider : public Component {
  public:
    vec3 center{0};          // metres, in the object's local space
    vec3 size{1};            // metres, edge lengths in the object's local space [each >= 0]
    bool isTrigger = false;  // reports overlaps instead of blocking
};
