// The autoplay bot: plays the current level through the touch-controls layer, as a thumb would.
// In the city it walks to the nearest standing building, faces it, punches until it falls, and
// goes on to the next one; in the battle levels it goes for the tanks, jumps at the jets and wades
// out to the warships; in the monster level it fights the lizard monster; in the story level it
// walks to the quay, talks and follows the quay to its end. In any level it reads a conversation
// through by tapping the dialogue box's next, and skips cutscenes with their skip button. It
// writes into the layer before the layer samples, so the game reads its input in the same frame
// exactly as it reads a player's.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

class AIController;
class Animator;
class Collider;
class ControllerInputManager;
class SceneObject;
class TouchControls;
class Transform;
class building;

class AutoplayBot : public EngineSystem {
  public:
    explicit AutoplayBot(World& world) : world_(world) {}

    void SampleInput() override;

    // Metres between the ape and a building's wall at which it stops walking and punches.
    float reach = 3.5f;
    // Walking farther than this switches to running.
    float runDistance = 10;
    // The jet level: where the bot waits for the dives, how far off (flat metres) an incoming jet
    // is when it jumps, and how near its head a jet must be for the swing.
    vec3 jetPost{0, 0, 0};
    float jumpLead = 14;
    float strikeDistance = 8;

  private:
    // What every strategy works with during one frame.
    struct Turn {
        TouchControls& in;
        ControllerInputManager& input;
        Animator& player;
        vec3 at;   // the ape's position
        float dt;  // real seconds since the last frame
    };

    void PlayCity(Turn& t);
    void PlayTanks(Turn& t);
    void PlayJets(Turn& t);
    void PlayShips(Turn& t);
    void PlayMonster(Turn& t);                             // autoplay_monster.cpp
    void PlayStory(Turn& t);                               // autoplay_story.cpp
    void PlayRescue(Turn& t);                              // 6, autoplay_people.cpp
    void PlayCarryPeople(Turn& t);                         // 8, autoplay_people.cpp
    void PlayContainers(Turn& t);                          // 7, autoplay_cargo.cpp
    void PlayStone(Turn& t);                               // 9, autoplay_cargo.cpp
    void PlayCars(Turn& t);                                // 10, autoplay_cargo.cpp
    bool CargoButtons(Turn& t, SceneObject* extraButton);  // autoplay_cargo.cpp
    void PlayStruggle(Turn& t);                            // 11, autoplay_struggle.cpp
    void PlayStream(Turn& t);                              // 12, autoplay_stream.cpp
    void PlayAxe(Turn& t);                                 // 13, autoplay_axe.cpp

    building* PickTarget(vec3 from);
    // The nearest living AI character of the running level (not the city's sparring partner).
    AIController* NearestLevelEnemy(vec3 from);
    // The nearest point of the object's solid colliders (its own position without any).
    vec3 NearestSurface(SceneObject& o, vec3 from);
    vec3 NearestWall(building& b, vec3 from);
    // Walks (runs when far, sidesteps when stuck) toward `point`; true once within `within`.
    bool WalkTo(Turn& t, vec3 point, float within);
    // Faces `point` and punches (a tap every 0.2 s).
    void PunchAt(Turn& t, vec3 point);
    void Tap(Turn& t, const char* button);
    // A click on a HUD button by its path; false when it is not on screen.
    bool ClickHud(const char* path);
    void Steer(TouchControls& in, vec3 worldDirection, const Transform* camera);
    void Release(TouchControls& in);
    // A tap of a UI object through the pointer, as a finger would; false when it is not on screen
    // or a tap went out a moment ago.
    bool TapUi(SceneObject& o);
    // While a conversation is open: taps next once a sentence has been typed and read.
    bool ReadDialogue(TouchControls& in);
    // While a skippable cutscene plays: taps its skip button. True while one plays.
    bool SkipCutscene(float dt);

    World& world_;
    Ref<building> target_;
    Ref<SceneObject> unit_;  // the tank, jet or ship being gone for
    std::vector<Collider*> colliders_;
    bool attackHeld_ = false;
    const char* held_ = nullptr;  // another button tapped last frame, let go this frame
    float attackCooldown_ = 0;
    float jumpCooldown_ = 0;
    bool swatNext_ = false;
    // Getting unstuck: when walking makes no progress the bot sidesteps for a moment.
    vec3 lastPosition_{0};
    float progressClock_ = 0;
    float sidestep_ = 0;
    float sidestepSign_ = 1;
    float cutsceneClock_ = 0;
    float readClock_ = 0;  // seconds a typed sentence has been on show
    float tapCooldown_ = 0;
    float axeClock_ = 0;        // seconds since the axe button was last pressed
    float cargoSettle_ = 0;     // cargo levels: seconds left for the last tap to be answered
    float runTapCooldown_ = 0;  // the monster level: seconds before Run may be tapped again
};
