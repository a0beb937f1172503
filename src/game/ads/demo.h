// The ad test panel: every network's formats, the banners, the rating prompt and the links, one
// drop-down each. It lives in the debug overlay (F1), never in the player's menus.
#pragma once

#include "platform/core/scene_object.h"

class Text;

class Demo : public Component {
  public:
    Ref<Text> apkText;  // shows the build's store when the scene starts; may be none

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void DropDownForIndividualAds(int value);
    void DropDownForBanners(int value);
    void DropDownForRewardedvideos(int value);
    void DropDownForGamingBuddy(int value);
    void DropDownForInHouseAds(int value);

  private:
    int section_ = 0;
};
