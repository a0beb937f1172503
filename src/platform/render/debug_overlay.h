#pragma once
#include "platform/core/world.h"
#include "platform/render/render_system.h"
class DebugOverlay {
  public:
    void Draw(World&, const OverlayFrame&) {}
    void ReleaseGraphics() {}
};
