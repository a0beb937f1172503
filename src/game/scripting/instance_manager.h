// The environment scene's relay: its buttons and events reach the HUD and the player through it,
// since the environment is loaded on top of the gameplay scene and cannot refer into it.
#pragma once

#include <string>

#include "platform/core/scene_object.h"

class InstanceManager : public Component {
  public:
    // The first one created; no lookup.
    static InstanceManager* Instance() { return instance_.get(); }
    static Component* InstanceComponent() { return Instance(); }

    Ref<SceneObject> TimelineCanvas;  // the environment's timeline HUD canvas

    void Awake() override;

    void ChangeHint(const std::string& str);
    void SkipLevel();
    void Pause();
    void SwitchPlayer(bool State);
    void LastLevel();

  private:
    static Ref<InstanceManager> instance_;
};
