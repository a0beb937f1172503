// Copies that come back: shells, muzzle dust and impact flashes are fired every few seconds for
// the whole fight, so their copies are kept switched off between shots instead of being made and
// destroyed each time.
#pragma once

#include <limits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class ObjectPool;
class SceneObject;

// Put on every copy a pool makes: it sends the copy back when its time has come.
class PooledObject : public Component {
  public:
    void Update() override;
    // Back to the pool `delay` seconds of scaled time from now; an earlier pending return wins.
    void ReleaseAfter(float delay);
    bool releasePending() const { return releaseAt_ < kNever; }

  private:
    friend class ObjectPool;
    static constexpr double kNever = std::numeric_limits<double>::infinity();
    ObjectPool* pool_ = nullptr;  // null once the pool has gone: the copy is then destroyed
    double releaseAt_ = kNever;
};

// The copies of one template. The owner keeps the pool and calls Clear when it goes.
class ObjectPool {
  public:
    ObjectPool() = default;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;
    ~ObjectPool();

    // A copy of `original` at the pose, active, its rigid body at rest: one switched off before,
    // or a new one when none is free (the template may be kept inactive in the scene).
    SceneObject* Spawn(SceneObject& original, vec3 position, quat rotation);
    // The same at a size of its own, set before the copy is switched on (a body takes its shape
    // from the size it has then).
    SceneObject* Spawn(SceneObject& original, vec3 position, quat rotation, vec3 scale);
    // Makes copies of `original` until the pool holds `count`, switched off and ready, so that
    // the first shots of a fight make nothing. Copies' particle effects get room for a run.
    void Reserve(SceneObject& original, size_t count);
    // Every copy is destroyed (the owner is being destroyed).
    void Clear();

    size_t copies() const { return all_.size(); }
    size_t idle() const { return idle_.size(); }

  private:
    friend class PooledObject;
    void Return(SceneObject& copy);
    void Serve(SceneObject& original);
    SceneObject* MakeCopy(SceneObject& original, vec3 position, quat rotation);

    Ref<SceneObject> original_;
    std::vector<Ref<SceneObject>> all_;
    std::vector<Ref<SceneObject>> idle_;
};

// Removes a copy `delay` seconds of scaled time from now: back to its pool when it came from one,
// destroyed otherwise.
void Despawn(SceneObject& copy, float delay);
