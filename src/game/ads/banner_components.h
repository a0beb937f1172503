// Components that place banners: when their scene starts, or while a panel is shown.
#pragma once

#include "platform/core/scene_object.h"

// Requests the build's banner kind when the scene starts. The banner leaves with the scene that
// asked for it, so a menu's banner never lies over the controls of play.
class Banner : public Component {
  public:
    void Start() override;
    void OnDisable() override;
};

// Requests the build's banner, then a smart banner at the centre and a medium rectangle near the
// top-left corner.
class BannerScript : public Component {
  public:
    void Start() override;
};

// While active, the medium rectangle stands in for the standard banner.
class NativeAdsController : public Component {
  public:
    void OnEnable() override;
    void OnDisable() override;
};
