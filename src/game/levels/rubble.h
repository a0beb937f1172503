// The chunks a collapsing building throws off its walls. One thrower serves every building of a
// scene from one pool of rigid bodies: a chunk flies, lands, comes to rest, and once the physics
// puts it to sleep it shrinks away and goes back to the pool for the next collapse.
#pragma once

#include "game/character/min_max.h"
#include "game/levels/shell_pool.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/physics/layer_mask.h"

class SceneObject;

// On the chunk template, next to its Rigidbody.
class RubbleChunk : public Component {
  public:
    float Lifetime = 10;  // seconds; a chunk still moving then (it fell off the world) goes anyway
    float ShrinkTime = 0.8f;  // seconds from asleep to gone

    // Starts a throw at the chunk's present size: its velocity (m/s) and spin (rad/s).
    void Launch(vec3 velocity, vec3 spin);
    void Update() override;
    bool vanishing() const { return vanishing_; }

  private:
    vec3 scale_{1};
    float age_ = 0;
    float shrink_ = 0;  // seconds into the shrink
    bool vanishing_ = false;
    bool launched_ = false;
};

class RubbleThrower : public Component {
  public:
    Ref<SceneObject> Chunk;      // the template (a RubbleChunk with its body), kept inactive
    int ChunksPerCollapse = 12;  // [0..64]
    int MaxChunks = 48;          // live at once, across collapses [0..256]
    // Made switched off when the scene starts, so the collapses that follow make none [0..256];
    // more than MaxChunks are never made.
    int ReadyChunks = 12;
    MinMax ChunkSize{0.8f, 2.0f};      // metres, edge of a chunk
    MinMax OutwardSpeed{4.0f, 10.0f};  // m/s away from the wall
    MinMax UpwardSpeed{2.0f, 7.0f};    // m/s
    float MaxHeight = 20;              // metres: chunks break off the walls below this height
    LayerMask PassThrough;             // what the chunks never collide with (the characters)

    void Start() override;
    void OnDestroy() override;
    // Throws a collapse's chunks off the walls of a box standing on the ground: its foot centre
    // and its size.
    void Throw(vec3 foot, vec3 size);
    size_t live() const { return pool_.copies() - pool_.idle(); }
    size_t copies() const { return pool_.copies(); }

  private:
    ObjectPool pool_;
    Random random_{7};  // its own stream: rubble does not change what the rest of a run draws
};
