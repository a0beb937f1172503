// The blast button of a bomb: it lights up (its picture and its animation) while this object is
// within range of the bomb, and a press invokes the in-range or the out-of-range events.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/reflect/scene_event.h"

class Image;
class Transform;

class BombTrigger : public Component {
  public:
    Ref<Transform> Bomb;
    float Range = 10;  // metres [>= 0]
    bool canBlast = false;
    std::string CanBlastImage;     // sprite of the button in range
    std::string CannotBlastImage;  // and out of range
    Ref<Image> BlastButton;        // carries its own animator
    SceneEvent InRangeEvents;
    SceneEvent OutRangeEvents;

    void Update() override;
    void Blast();
};
