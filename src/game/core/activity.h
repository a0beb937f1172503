// One mission of the gameplay scene: places the player, fires its start event after a delay, and
// reports completion or failure to the HUD.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/scene_object.h"
#include "platform/reflect/scene_event.h"
#include "platform/sequence/sequence.h"

class Activity : public Component {
  public:
    Ref<Transform> PlayerInitPosition;  // none: the player stays where it is
    int Cash = 100;                     // the reward shown on the mission-complete panel
    float OnInitDelayTimer = 0;         // seconds of scaled time between activation and OnInit
    SceneEvent OnInit;
    SceneEvent OnComplete;
    SceneEvent OnFailed;
    Ref<Component> UI;  // the HUD, fetched when the activity starts

    void Awake() override;
    void OnEnable() override;

    void Init();
    void OnActivityInit();
    void ActivityComplete(float delay);
    void ActivityComplete();
    void ActivityFailed();

  private:
    // How the mission ended since it last started: a mission that has failed is not paid as won
    // by a late completion (a delayed win, a level handler), and a won one is not failed by a
    // clock or a hit that comes after its panel.
    enum class Outcome { Running, Completed, Failed };
    Outcome outcome_ = Outcome::Running;

    TimedSequence StartRoutine();
    TimedSequence CompleteAfter(float delay);
    // "<name> <what>" for the analytics log, written into a line kept from the start so the
    // frame that ends the mission builds no text.
    void Report(std::string_view what);
    std::string report_;
};
