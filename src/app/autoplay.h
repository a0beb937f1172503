// The autoplay bot: plays the city level through the touch-controls layer, as a thumb would.
// It walks to the nearest standing building, faces it, punches until it falls, and goes on to the
// next one. Cutscenes it skips with their skip button. It writes into the layer before the layer
// samples, so the game reads its input in the same frame exactly as it reads a player's.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

class Collider;
class building;
class TouchControls;
class Transform;

class AutoplayBot : public EngineSystem {
  public:
    explicit AutoplayBot(World& world) : world_(world) {}

    void SampleInput() override;

    // Metres between the ape and a building's wall at which it stops walking and punches.
    float reach = 3.5f;
    // Walking farther than this switches to running.
    float runDistance = 10;

  private:
    building* PickTarget(vec3 from);
    vec3 NearestWall(building& b, vec3 from);
    void Steer(TouchControls& in, vec3 worldDirection, const Transform* camera);
    void Release(TouchControls& in);
    // While a skippable cutscene plays: taps its skip button. True while one plays.
    bool SkipCutscene(float dt);

    World& world_;
    Ref<building> target_;
    std::vector<Collider*> colliders_;
    bool attackHeld_ = false;
    float attackCooldown_ = 0;
    // Getting unstuck: when walking makes no progress the bot sidesteps for a moment.
    vec3 lastPosition_{0};
    float progressClock_ = 0;
    float sidestep_ = 0;
    float sidestepSign_ = 1;
    float cutsceneClock_ = 0;
};
