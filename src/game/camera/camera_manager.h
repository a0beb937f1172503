// The camera singleton of the gameplay scene: the brain, the orbit rig that follows the player and
// the default shaker; feeds the camera stick into the rig and offers shakes to the game.
#pragma once

#include <string>

#include "game/core/update_optimizer.h"
#include "platform/camera/camera_brain.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

class Camera;
class ControllerInputManager;
class GameManager;

class CameraManager : public Component, public IUpdateOptimizer {
  public:
    // The stored instance, or the first CameraManager in the scene (then stored).
    static CameraManager* Instance();
    static Component* InstanceComponent() { return Instance(); }

    bool InitFromGameManager = true;
    Ref<::CameraBrain> CameraBrain;          // on the main camera
    Ref<OrbitCamera> MainCamera;             // the rig that orbits the player
    Ref<ImpulseSource> DefaultCameraShaker;  // hits and explosions
    Ref<Camera> camera;                      // found at Init, beside the brain
    Ref<GameManager> gameManager;            // found at Init
    Ref<ControllerInputManager> Controller;  // found at Init, on the game manager's Player

    void Awake() override;
    void Start() override;
    void OnEnable() override { AddUpdate(); }
    void OnDisable() override { RemoveUpdate(); }

    void AddUpdate() override;
    void RemoveUpdate() override;
    void TickUpdate() override { CameraInput(); }

    void Init();
    // The camera stick into the orbit rig while the player has control; 0 while not.
    void CameraInput();

    void Shake();             // impulse (0, -1, 0) from the default shaker
    void Shake(float Force);  // impulse (0, -Force, 0) from the default shaker's position
    void ChangeCameraUpdateMode(::CameraBrain::UpdateMethod m_UpdateMethod);
    void CameraRotateTo(float X);  // the orbit rig's heading, degrees
    void BlendModeChange(const CameraBlendDefinition& Blend);
    // The same from a scene event: a style name and optionally seconds ("EaseInOut 1.5", "Cut").
    void BlendModeChange(std::string Blend);

  private:
    static Ref<CameraManager> instance_;
};

// Reads "Style [seconds]" into `out`; false (and `out` untouched) when the text is not one.
bool ParseBlend(const std::string& text, CameraBlendDefinition& out);
