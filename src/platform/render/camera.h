// The camera a scene is seen through: lens settings on a scene object whose transform is the eye.
// The camera brain writes its pose and field of view; the renderer reads them.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

class Camera : public Component {
  public:
    float fieldOfView = 60;      // vertical, degrees
    float nearClipPlane = 0.3f;  // metres
    float farClipPlane = 1000;   // metres

    // The first active camera on an object tagged "MainCamera", else the first active camera;
    // nullptr when the loaded scenes have none.
    static Camera* main();

    // View and projection for a left-handed, y-up, z-forward eye (the scene's own convention).
    mat4 ViewMatrix() const;
    mat4 ProjectionMatrix(float aspect) const;

    // The ray from the eye through a screen point (pixels, origin top-left, y down) of a screen
    // `screenSize` pixels large; `direction` is normalised.
    void ScreenPointToRay(vec2 screen, vec2 screenSize, vec3& origin, vec3& direction) const;
    // Where a world point lands on that screen (pixels, origin top-left, y down); false when it
    // is behind the eye.
    bool WorldToScreenPoint(vec3 world, vec2 screenSize, vec2& screen) const;
};
