// Small companions of the city levels: a character attacking a jet from a rooftop, props that face
// the player, the switch that turns the city on, a camera that removes itself, and the relay that
// lets the city's buildings complete the mission of the gameplay scene.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

class Animator;
class CombatMechanics;
class SceneObject;
class Transform;

class BuildingAttack : public Component {
  public:
    Ref<Animator> m_Animator;       // the animator on the same object, found when the scene starts
    Ref<CombatMechanics> m_Combat;  // scene data only

    void Start() override;
    // Starts "BuildingAttack" unless an attack is playing.
    void AttackJet();
    // Hides the player character and the touch controls.
    void MainPlayerOff();
};

class HouseLookAt : public Component {
  public:
    Ref<Transform> Target;  // the player, found by tag when the scene starts

    void Start() override;
    void Update() override;
};

class CityActivator : public Component {
  public:
    Ref<SceneObject> Environment;

    void Awake() override;
};

class destroyCam : public Component {
  public:
    void Start() override;
};

// The city is loaded on top of the gameplay scene and cannot name its activities; its events
// reach the running mission through this relay.
class MissionRelay : public Component {
  public:
    void CurrentActivityComplete();
    // Completes the running mission only when it is level `LevelIndex`: the city's towers fall in
    // every level, but only the city level is won by felling them.
    void CompleteLevel(int LevelIndex);
    void NexActivityUnlock();
    void CurrentActivityFailed();
};
