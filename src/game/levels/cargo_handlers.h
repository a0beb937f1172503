// The cargo levels: containers lifted and thrown (7), the stone carried (9) and cars carried onto
// the lifter (10). Every operation is bound in the scene data: pick-up volumes, the action and
// throw buttons, the drop-off volumes.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/sequence/sequence.h"

class Registry;
class SceneObject;
class Transform;

class Level7Handler : public Component {
  public:
    // Throws that win the level; the counter stops one short of it.
    static constexpr int kContainers = 4;

    Ref<Transform> ContainerForce;  // the container being carried
    Ref<SceneObject> ThrowButton;
    bool ContainerChecker = false;                    // kept for the scene data; nothing reads it
    int ContainersNo = 0;                             // containers thrown so far, capped at 3
    std::vector<Ref<SceneObject>> ContainersTrigger;  // one pick-up volume per container

    void Start() override;

    // The container goes up over the ape's head.
    void Contanier(Transform* container);
    // The held container leaves the ape's hands; a press with nothing held does nothing.
    void ThrowContainer();

  private:
    TimedSequence Controlers();
    TimedSequence UseGravity(Ref<Transform> container);
    TimedSequence LevelWin();

    Ref<Transform> thrown_;  // the container of the last throw, so one throw counts once
};

class level9Handler : public Component {
  public:
    Ref<Transform> Stone;  // the stone being carried

    void Start() override;

    void Contanier(Transform* container);
    void DestroyStone();
    void FadingScreen();

  private:
    TimedSequence Controls();
};

class Level10handler : public Component {
  public:
    // Placements that win the level.
    static constexpr int kCars = 3;

    std::vector<Ref<SceneObject>> Triggers;      // one pick-up volume per car
    int CurrentIndex = 0;                        // the current car
    Ref<SceneObject> CurrentCar;                 // the car being carried
    std::vector<Ref<SceneObject>> CarsOnlifter;  // the cars shown on the lifter, one per car

    void Start() override;

    void car(Transform* car);
    // The carried car goes onto the lifter; with no car in the ape's hands nothing happens.
    void CarPlacement();
};

// Registers the three handlers (called by RegisterLevelTypes).
void RegisterCargoHandlerTypes(Registry& r);
