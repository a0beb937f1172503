// The people levels: the rescue (people picked up at markers shown one after another and set
// down at the drop point) and carrying people (picked up with the pick-up button, seated on the
// ape and brought to the placement point). Every operation is bound in the scene data.
#pragma once

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/sequence/sequence.h"

class Animator;
class AudioSource;
class Registry;
class SceneObject;
class Transform;

class Level6Handler : public Component {
  public:
    // People set idle before a drop-off completes the level.
    static constexpr int kPeople = 4;

    Ref<Transform> DropLocation;                   // where rescued people are put down
    std::vector<Ref<SceneObject>> PickUpLoaction;  // pick-up markers, shown one after another
    std::vector<Ref<Animator>> NPcAni;             // the people, in rescue order
    int CurrentLocation = 1;                       // next pick-up marker to show
    int CurrentIdle = 0;                           // next person to set idle, and how many are
    Ref<AudioSource> AudioS;
    AudioClipRef HelpSound;
    int peopleIndex = 0;  // next person to put down

    // The person goes into the ape's hand.
    void peoples(Transform* npc);
    void Holding(bool b);
    void idle();
    void PickUpLocation();
    // The next person is set down at the drop point; the first drop-off after four people stand
    // idle wins the level.
    void DropLoction();
    TimedSequence LevelComplete();
    void ScreenFasde();
};

class Levl8Handler : public Component {
  public:
    // Placements that win the level.
    static constexpr int kPeople = 4;

    std::vector<Ref<SceneObject>> peoples;        // the people to carry
    std::vector<Ref<SceneObject>> PickUpTrigger;  // one pick-up volume per person
    Ref<SceneObject> PlacmentPoint;               // the drop-off point
    int NpcNumber = 0;                            // the current person
    Ref<SceneObject> PickButton;                  // the pick-up button

    void Start() override;

    void PickUpPeoples();
    TimedSequence PeoplePickUpCortine();
    void PlacementPoint();

  private:
    TimedSequence controlers();
};

// Registers both handlers (called by RegisterLevelTypes).
void RegisterPeopleHandlerTypes(Registry& r);
