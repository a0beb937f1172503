// All the game sees of physics: colliders, rigid bodies, the physics system that steps them, layer
// filtering, queries and trigger and collision callbacks. Bullet stays behind the .cpp files.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/render/mesh.h"

class Rigidbody;
class PhysicsWorld;
struct PhysicsBody;  // the Bullet side of one collider, private to the adapter

// A volume that blocks or, as a trigger, reports overlaps. Without a Rigidbody on its object it is
// static and follows its transform; with one it is that body's shape.
class Collider : public Component {
  public:
    Collider() = default;
    // A copy gets its own Bullet object when it is enabled.
    Collider(const Collider& o) : Component(o), center(o.center), isTrigger(o.isTrigger) {}
    ~Collider() override;

    vec3 center{0};          // metres, in the object's local space
    bool isTrigger = false;  // reports overlaps instead of blocking

    Rigidbody* attachedRigidbody() const;
    // Whether the collider is in the physics world right now (enabled, active, a world exists).
    bool simulated() const { return body_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    PhysicsBody* body_ = nullptr;  // owned by the physics world
    // Colliders this one never pairs with (`PhysicsWorld::IgnoreCollision`); a copy starts with
    // none.
    std::vector<Ref<Collider>> ignored_;
    // The record of the body while the collider is out of the world (switched off, or made ready
    // ahead), so that coming back in makes none.
    struct SpareDeleter {
        void operator()(PhysicsBody* b) const;
    };
    std::unique_ptr<PhysicsBody, SpareDeleter> spare_;
};

class BoxCollider : public Collider {
  public:
    vec3 size{1};  // metres, edge lengths in the object's local space [each >= 0]
};

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;  // metres [>= 0]
};

class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;  // metres [>= 0]
    float height = 2;     // metres, end to end including the caps [>= 0]
    int direction = 1;    // the long axis in local space: 0 x, 1 y, 2 z
};

// Static triangle-mesh geometry: streets, terrain, building shells. The triangles are the inline
// "vertices"/"triangles" lists when there are vertices, else the primitive `mesh`, in the object's
// local space (scaled by the transform). Static only: a Rigidbody on its object is ignored.
class MeshCollider : public Collider {
  public:
    MeshCollider() = default;
    MeshCollider(const MeshCollider& o)
        : Collider(o), mesh(o.mesh), vertices(o.vertices), triangles(o.triangles) {}

    PrimitiveMesh mesh = PrimitiveMesh::Box;
    std::vector<vec3> vertices;  // local space, metres
    std::vector<int> triangles;  // three vertex indices per triangle

    // "" when the inline lists make a mesh, else what is wrong with them.
    static std::string CheckLists(const std::vector<vec3>& vertices,
                                  const std::vector<int>& triangles);
    // The triangles as last built into the physics world (unscaled local space); built on
    // demand when the collider is not simulated yet.
    const Mesh& shapeMesh() const;

  private:
    friend class PhysicsWorld;
    void Bake() const;
    mutable Mesh baked_;
    mutable bool bakedOnce_ = false;
};

enum class ForceMode { Force = 0, Acceleration = 5, Impulse = 1, VelocityChange = 2 };
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousSpeculative = 3 };

// Freeze flags of a Rigidbody, combined with |.
namespace RigidbodyConstraints {
enum : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
}  // namespace RigidbodyConstraints

// Makes the collider on its object a moving body. Settings are plain fields: the physics system
// applies changes before its next step.
class Rigidbody : public Component {
  public:
    float mass = 1;             // kilograms [> 0]
    float drag = 0;             // 1/seconds of linear slow-down [>= 0]
    float angularDrag = 0.05f;  // 1/seconds of angular slow-down [>= 0]
    bool useGravity = true;
    bool isKinematic = false;  // moved by its transform, pushes dynamic bodies, never pushed
    int constraints = RigidbodyConstraints::None;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

    // Metres per second and radians per second, world space.
    vec3 velocity() const;
    void SetVelocity(vec3 v);
    vec3 angularVelocity() const;
    void SetAngularVelocity(vec3 w);
    void AddForce(vec3 force, ForceMode mode = ForceMode::Force);
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    Collider* collider() const;

    void Awake() override;
    void OnDestroy() override;

  private:
    friend class PhysicsWorld;
    PhysicsBody* body() const;
    vec3 velocity_{0};  // kept while there is no Bullet body yet
    vec3 angularVelocity_{0};
    // The object's collider, looked up again only when its components change (locomotion asks
    // for the velocity many times a frame). A copy looks for its own: the original's collider
    // is not its.
    struct ColliderCache {
        Collider* collider = nullptr;
        uint32_t componentsVersion = 0;
        bool known = false;
        ColliderCache() = default;
        ColliderCache(const ColliderCache&) {}
        ColliderCache& operator=(const ColliderCache&) { return *this; }
    };
    mutable ColliderCache colliderCache_;
    // The body as last found, good while no body has been built or removed anywhere and the
    // object's components are the same; a copy starts without one.
    struct BodyCache {
        PhysicsBody* body = nullptr;
        uint32_t bodiesEpoch = 0;  // 0: not looked for
        uint32_t componentsVersion = 0;
        BodyCache() = default;
        BodyCache(const BodyCache&) {}
        BodyCache& operator=(const BodyCache&) { return *this; }
    };
    mutable BodyCache bodyCache_;
    vec3 pendingForce_{0};  // newtons for the next step, applied when the body appears
};

struct RaycastHit {
    vec3 point{0};
    vec3 normal{0};
    float distance = 0;  // metres from the ray's origin
    Collider* collider = nullptr;
};

// Components on either side of a trigger overlap hear of it through this interface.
class ITriggerHandler {
  public:
    virtual ~ITriggerHandler() = default;
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
};

// Components on either side of a blocking contact hear of it through this interface.
class ICollisionHandler {
  public:
    virtual ~ICollisionHandler() = default;
    virtual void OnCollisionEnter(Collider& /*other*/) {}
    virtual void OnCollisionExit(Collider& /*other*/) {}
};

inline constexpr int kAllLayers = -1;

// Whether one query reports triggers: as `PhysicsWorld::queriesHitTriggers` says, never, or always.
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

// The physics system: `world.AddSystem<PhysicsWorld>()`. Each fixed step it pushes moved static and
// kinematic colliders to Bullet, steps once, pulls dynamic bodies back into their transforms and
// sends trigger and collision enter/exit found by diffing the overlapping pairs.
class PhysicsWorld : public EngineSystem {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics system of the current world, nullptr when it has none.
    static PhysicsWorld* Current();

    void PhysicsStep(float fixedDt) override;
    void Shutdown() override;

    vec3 gravity() const { return gravity_; }
    void SetGravity(vec3 g);
    // Layers 0..31; collisions between the two layers are off while ignored (both ways).
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;
    // The two colliders never touch nor overlap while ignored, and hear nothing of each other: a
    // pair they are in ends now (the next step sends its exits). Told again, they meet at the next
    // step either of them moves. Kept on the colliders, so it holds before they are simulated and
    // when they are built again. Queries are not affected.
    static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider& a, const Collider& b);
    // Whether ray casts and overlaps report triggers (on by default).
    bool queriesHitTriggers = true;

    // `direction` need not be normalised; a zero direction hits nothing.
    bool Raycast(vec3 origin, vec3 direction, float maxDistance, int layerMask, RaycastHit& hit,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders overlapping the volume, each once; `out` is cleared first. Returns the count.
    size_t OverlapSphere(vec3 center, float radius, int layerMask, std::vector<Collider*>& out);
    size_t OverlapBox(vec3 center, vec3 halfExtents, quat rotation, int layerMask,
                      std::vector<Collider*>& out);

    // Bookkeeping of colliders and bodies (called by the components). Remove ends the collider's
    // overlaps at once, telling both sides unless `sendExits` is false.
    void Add(Collider& c);
    void Remove(Collider& c, bool sendExits = true);
    // Makes the collider's body record now, and room for it in the world's list, so that its
    // first coming in (a copy kept switched off for later) allocates nothing.
    void ReserveBody(Collider& c);
    // Builds the collider again as the shape of `body` (static when nullptr).
    void Rebuild(Collider& c, Rigidbody* body);

  private:
    struct Impl;
    struct Pair {
        Ref<Collider> a, b;
        bool trigger;
    };
    void Build(Collider& c, Rigidbody* body);
    void MeetIgnored(Collider& c, bool ignore);
    void Adopt();
    void RefreshFilters();
    void PushPoses();
    void PullPoses();
    void DiffPairs();
    void Deliver(const Pair& p, bool enter);
    int MaskOf(int layer) const;
    // The colliders Bullet holds among its moving proxies, by layer (taken again after a step or a
    // new collider): a ray on none of their layers, or on layers with only a few of them, need not
    // walk the moving tree.
    void TakeMovingLayers();
    void PrepareRay(int layerMask);
    // After bodies_ gained room or a body on `layer` came in: room in the per-step lists.
    void RoomForRecords(int layer);

    std::unique_ptr<Impl> impl_;
    std::vector<std::unique_ptr<PhysicsBody>> bodies_;
    std::vector<Pair> pairs_;                            // overlapping after the last step
    std::vector<Pair> scratchPairs_, entered_, exited_;  // reused by every step
    std::vector<Pair> endedPairs_;                       // of the colliders being removed
    std::vector<ITriggerHandler*> triggerHandlers_;      // of the deliveries under way
    std::vector<ICollisionHandler*> collisionHandlers_;
    std::array<uint32_t, 32> matrix_;
    vec3 gravity_{0, -9.81f, 0};
    float fixedDt_ = 0.02f;
    bool adopted_ = false;
    bool filtersDirty_ = false;
    bool pairsSorted_ = true;  // pairs_ in the order DiffPairs left it
    uint32_t movingLayers_ = 0;
    bool movingLayersKnown_ = false;
    size_t readied_ = 0;  // colliders given a record ahead by ReserveBody
};

// The physics of the current world; queries find nothing when it has no physics system.
namespace Physics {
bool Raycast(vec3 origin, vec3 direction, RaycastHit& hit,
             float maxDistance = std::numeric_limits<float>::infinity(), int layerMask = kAllLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
size_t OverlapSphere(vec3 center, float radius, std::vector<Collider*>& out,
                     int layerMask = kAllLayers);
size_t OverlapBox(vec3 center, vec3 halfExtents, std::vector<Collider*>& out,
                  quat rotation = math::kIdentity, int layerMask = kAllLayers);
// The point of the collider's volume nearest `point` (the point itself when inside).
vec3 ClosestPoint(const Collider& collider, vec3 point);
}  // namespace Physics
