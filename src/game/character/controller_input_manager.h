// The player's input component. It ticks through the game manager while active, reads the touch
// controls, steers the character relative to the camera with a walk/run toggle and starts attacks;
// `CanControl` is the one switch that takes the controls away (focus mode, cutscenes, panels).
// Water volumes force walking, hide one HUD control and show a water effect.
#pragma once

#include "game/core/update_optimizer.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

class AudioSource;
class CharacterController;
class CombatMechanics;
class SceneObject;
class Transform;

class ControllerInputManager : public Component, public IUpdateOptimizer, public ITriggerHandler {
  public:
    bool CanControl = true;           // false: the character gets a zero move every frame
    Ref<AudioSource> Idle;            // loops while the player stands or walks
    Ref<AudioSource> Run;             // loops while the player runs
    Ref<SceneObject> WaterParticles;  // shown while the player is in water

    Ref<CharacterController> m_Character;  // found at Init, on this object
    Ref<CombatMechanics> m_Combat;         // found at Init, on this object
    Ref<Transform> m_Cam;                  // the camera whose view is forward for the stick
    vec3 m_CamForward{0, 0, 1};
    vec3 m_Move{0};
    bool m_Jump = false;  // jump requested, kept until the character was moved with it
    bool m_Run = false;   // false: walking

    void Awake() override;
    void OnEnable() override { AddUpdate(); }
    void OnDisable() override { RemoveUpdate(); }

    // Finds the camera and the sibling components; run once through the game manager.
    void Init();

    void AddUpdate() override;
    void RemoveUpdate() override;
    void TickUpdate() override { InputHandler(); }
    void InputHandler();

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

  private:
    void UpdateSoundLoops();
    // The first HUD control (hidden in water); nullptr when the HUD lists none.
    static SceneObject* FirstControl();
};
