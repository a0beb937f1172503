// The game manager of the gameplay scene: the player references, the one-shot initialiser list,
// the per-frame and per-physics-step tick lists, and small game-wide operations for scene events.
#pragma once

#include <string>

#include "game/core/callback_list.h"
#include "game/core/update_optimizer.h"
#include "platform/core/scene_object.h"

class Animator;
class ControllerInputManager;
class Transform;

class GameManager : public Component {
  public:
    // The stored instance, or the first active one in the loaded scenes (stored for next time).
    static GameManager* Instance();
    static Component* InstanceComponent() { return Instance(); }

    CallbackList m_InitAllBehavior;  // initialisers, invoked once when the scene starts
    CallbackList m_TickUpdate;       // every frame
    CallbackList m_FixedTickUpdate;  // every physics step

    Ref<Animator> Player;         // the player character's animator
    Ref<SceneObject> PlayerMesh;  // the visible body of the player
    Ref<SceneObject> playerShootPoint;
    Ref<ControllerInputManager> Controller;  // found on the player at initialisation

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    void InitAllBehavior();
    void SetControlls(bool value);
    void SetPlayerPosition(Transform* t);
    void TimeScale(float time);
    void ResetGame();
    void ShowAdds();
    void RewardedAds();
    void GoogleAnalytic(const std::string& str);
    void sidePunch() {}

    // Puts a ticker on (or takes it off) the scene's game manager's per-frame list; nothing
    // without a game manager.
    static void AddTick(IUpdateOptimizer* ticker);
    static void RemoveTick(IUpdateOptimizer* ticker);

    // Sends an analytics message through the game manager, or straight to the log without one.
    static void Analytics(const std::string& message);

  private:
    static Ref<GameManager> instance_;
};
