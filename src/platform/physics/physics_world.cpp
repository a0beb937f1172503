// The Bullet adapter: one Bullet object per simulated collider, a discrete dynamics world stepped
// once per fixed step, and overlap pairs diffed into enter/exit callbacks.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <tuple>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/bullet_arena.h"
#include "platform/physics/physics.h"

namespace {
btVector3 ToBt(vec3 v) {
    return {v.x, v.y, v.z};
}
vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(quat q) {
    return {q.x, q.y, q.z, q.w};
}
quat FromBt(const btQuaternion& q) {
    return quat(q.w(), q.x(), q.y(), q.z());
}

constexpr float kMaxRayDistance = 1e5f;  // metres; an endless ray is cut here
}  // namespace

struct PhysicsBody {
    // What every step reads first, together: a step walks all bodies, and those that did not move
    // are passed over without touching their Bullet objects.
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;      // nullptr for a static collider
    Transform* transform = nullptr;      // the collider's
    const int* objectLayer = nullptr;    // the layer of the collider's object, as it is now
    btRigidBody* rigidObject = nullptr;  // `object` when it is a rigid body
    btBroadphaseProxy* proxy = nullptr;  // `object`'s, while it is in the world
    vec3 lastPosition{0};  // the transform pose last written or read, to see outside moves
    quat lastRotation{math::kIdentity};
    int layer = 0;
    bool kinematic = false;  // as built into Bullet
    bool trigger = false;    // as last given to Bullet
    PhysicsWorld* owner = nullptr;
    std::unique_ptr<btTriangleMesh> triangles;  // a mesh collider's triangles, under its shape
    std::unique_ptr<btCollisionShape> shape;    // what Bullet sees (a compound when off-centre)
    std::unique_ptr<btCollisionShape> inner;    // the primitive inside the compound
    std::unique_ptr<btCollisionObject> object;
    btRigidBody* rigid() const { return rigidObject; }
    vec3 offset{0};  // collider centre in the object's space, scaled
    // Rigidbody settings as applied to Bullet.
    float mass = -1, drag = -1, angularDrag = -1;
    bool gravity = true;
    int constraints = -1;
    CollisionDetectionMode mode = CollisionDetectionMode::Discrete;
};

// Bullet's tree broadphase keeps resting proxies (static colliders, sleeping bodies) in one tree
// and moving ones in another. A ray whose layers nothing moving is on (the ground under a crowd of
// walking characters) walks the resting tree alone: the answer is Bullet's all the same, since
// every proxy it passes over would have been refused by the ray's own filter.
//
// When the moving proxies the ray could want are few (a building that trembles under a blow),
// the ray tests their boxes one by one instead of walking the whole moving tree: a leaf the walk
// would reach is one whose box the ray crosses.
struct QueryBroadphase : btDbvtBroadphase {
    bool restingOnly = false;  // set around one query by the physics system
    // Moving proxies the ray looks at one by one before the resting tree, set with `restingOnly`.
    const std::vector<btDbvtProxy*>* movingFew[32] = {};
    int movingFewLists = 0;
    btAlignedObjectArray<const btDbvtNode*> stack;

    struct Tester : btDbvt::ICollide {
        explicit Tester(btBroadphaseRayCallback& cb) : cb(cb) {}
        void Process(const btDbvtNode* leaf) override {
            cb.process(static_cast<btBroadphaseProxy*>(leaf->data));
        }
        btBroadphaseRayCallback& cb;
    };

    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& cb,
                 const btVector3& aabbMin, const btVector3& aabbMax) override {
        if (!restingOnly) return btDbvtBroadphase::rayTest(from, to, cb, aabbMin, aabbMax);
        for (int l = 0; l < movingFewLists; ++l)
            for (btDbvtProxy* proxy : *movingFew[l]) {
                const btDbvtVolume& box = proxy->leaf->volume;
                const btVector3 bounds[2] = {box.Mins() - aabbMax, box.Maxs() - aabbMin};
                btScalar tmin = 1, lambdaMin = 0;
                if (btRayAabb2(from, cb.m_rayDirectionInverse, cb.m_signs, bounds, tmin, lambdaMin,
                               cb.m_lambda_max))
                    cb.process(proxy);
            }
        Tester tester(cb);
        btDbvt& resting = m_sets[1];
        resting.rayTestInternal(resting.m_root, from, to, cb.m_rayDirectionInverse, cb.m_signs,
                                cb.m_lambda_max, aabbMin, aabbMax, stack, tester);
    }
};

// Bullet's deterministic mode sorts the contacts of each island by the bodies' ids before the
// solver meets them, so the order no longer follows the history of the pair cache (a pair that is
// filtered out, or one that ends, swaps another into its place). The sorted dispatch of pairs that
// comes with the mode (a fresh array and a sort at every step) adds nothing to that: each pair's
// contacts are its own. Pairs are dispatched in the cache's order.
struct CacheOrderDispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    struct Near : btOverlapCallback {
        Near(btCollisionDispatcher& d, const btDispatcherInfo& info) : d(d), info(info) {}
        bool processOverlap(btBroadphasePair& pair) override {
            (*d.getNearCallback())(pair, d, info);
            return false;  // the pair stays
        }
        btCollisionDispatcher& d;
        const btDispatcherInfo& info;
    };
    void dispatchAllCollisionPairs(btOverlappingPairCache* cache, const btDispatcherInfo& info,
                                   btDispatcher* d) override {
        Near near(*this, info);
        cache->processAllOverlappingPairs(&near, d);
    }
};

// Bullet brings the bounds of every active object up to date before it looks for pairs. A kinematic
// body the physics system moved this step already had its bounds brought up to date with its new
// pose, which Bullet's step does not change: doing it again finds the same box and changes
// nothing, so those bodies are passed over.
struct StepWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    int step = 0;  // the mark of the bodies whose bounds this step already set
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); i++) {
            btCollisionObject* o = m_collisionObjects[i];
            if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
            if (o->getUserIndex2() == step && o->isKinematicObject()) continue;
            updateSingleAabb(o);
        }
    }
};

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    CacheOrderDispatcher dispatcher{&config};
    QueryBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    StepWorld world{&dispatcher, &broadphase, &solver, &config};
    // The moving proxies by layer as last taken; the lists are reused by every step.
    std::array<std::vector<btDbvtProxy*>, 32> movingByLayer;
    uint32_t layersWithRoom = 0;  // layers whose list has room for every body
    size_t roomFor = 0;           // the bodies the lists have room for
};

// ---------------------------------------------------------------------------------------------
// Components

void Collider::SpareDeleter::operator()(PhysicsBody* b) const {
    delete b;
}

Collider::~Collider() {
    if (body_) body_->owner->Remove(*this, false);
}

Rigidbody* Collider::attachedRigidbody() const {
    return body_ ? body_->rigidbody : nullptr;
}

void Collider::OnEnable() {
    if (auto* pw = world().GetSystem<PhysicsWorld>()) pw->Add(*this);
}

void Collider::OnDisable() {
    if (body_) body_->owner->Remove(*this);
}

Collider* Rigidbody::collider() const {
    ColliderCache& k = colliderCache_;
    const uint32_t v = gameObject().componentsVersion();
    if (!k.known || v != k.componentsVersion) {
        k.collider = GetComponent<Collider>();
        k.componentsVersion = v;
        k.known = true;
    }
    return k.collider;
}

namespace {
// Moves on whenever a body is built or removed, in any world: what a Rigidbody found is then
// looked for again.
uint32_t gBodiesEpoch = 1;
void NextBodiesEpoch() {
    if (++gBodiesEpoch == 0) gBodiesEpoch = 1;
}
}  // namespace

PhysicsBody* Rigidbody::body() const {
    // Locomotion reads the velocity many times a frame: the body is looked up again only when
    // bodies or the object's components changed.
    BodyCache& k = bodyCache_;
    const uint32_t v = gameObject().componentsVersion();
    if (k.bodiesEpoch == gBodiesEpoch && k.componentsVersion == v) return k.body;
    Collider* c = collider();
    k.body = c && c->body_ && c->body_->rigidbody == this ? c->body_ : nullptr;
    k.bodiesEpoch = gBodiesEpoch;
    k.componentsVersion = v;
    return k.body;
}

void Rigidbody::Awake() {
    if (Collider* c = collider(); c && c->body_) c->body_->owner->Rebuild(*c, this);
}

void Rigidbody::OnDestroy() {
    if (Collider* c = collider(); c && c->body_ && c->body_->rigidbody == this)
        c->body_->owner->Rebuild(*c, nullptr);
}

vec3 Rigidbody::velocity() const {
    if (PhysicsBody* b = body()) return FromBt(b->rigid()->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(vec3 v) {
    velocity_ = v;
    if (PhysicsBody* b = body()) {
        // The freezes as set now, not as Bullet last saw them: a jump clears the vertical freeze
        // and sets the launch speed in the same call.
        using namespace RigidbodyConstraints;
        const btVector3 factor(constraints & FreezePositionX ? 0 : 1,
                               constraints & FreezePositionY ? 0 : 1,
                               constraints & FreezePositionZ ? 0 : 1);
        b->rigid()->setLinearVelocity(ToBt(v) * factor);
        b->rigid()->activate(true);
    }
}

vec3 Rigidbody::angularVelocity() const {
    if (PhysicsBody* b = body()) return FromBt(b->rigid()->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(vec3 w) {
    angularVelocity_ = w;
    if (PhysicsBody* b = body()) {
        b->rigid()->setAngularVelocity(ToBt(w) * b->rigid()->getAngularFactor());
        b->rigid()->activate(true);
    }
}

void Rigidbody::AddForce(vec3 force, ForceMode mode) {
    if (isKinematic) return;
    const float m = std::max(mass, 1e-6f);
    // Everything becomes a force for the next step or a change of velocity now.
    vec3 f{0}, dv{0};
    switch (mode) {
        case ForceMode::Force:
            f = force;
            break;
        case ForceMode::Acceleration:
            f = force * m;
            break;
        case ForceMode::Impulse:
            dv = force / m;
            break;
        case ForceMode::VelocityChange:
            dv = force;
            break;
    }
    if (PhysicsBody* b = body()) {
        btRigidBody* r = b->rigid();
        r->applyCentralForce(ToBt(f));  // Bullet applies the freeze factors itself
        r->setLinearVelocity(r->getLinearVelocity() + ToBt(dv) * r->getLinearFactor());
        r->activate(true);
    } else {
        pendingForce_ += f;
        velocity_ += dv;
    }
}

bool Rigidbody::IsSleeping() const {
    PhysicsBody* b = body();
    return b && b->rigid()->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (PhysicsBody* b = body()) b->rigid()->activate(true);
}

void Rigidbody::Sleep() {
    if (PhysicsBody* b = body(); b && !isKinematic) {
        b->rigid()->setLinearVelocity({0, 0, 0});
        b->rigid()->setAngularVelocity({0, 0, 0});
        b->rigid()->setActivationState(ISLAND_SLEEPING);
    }
}

// ---------------------------------------------------------------------------------------------
// Shapes and poses

namespace {
float MaxAbs(vec3 v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, vec3 scale) {
    const vec3 s = glm::abs(scale);
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        const vec3 half = glm::max(box->size * s * 0.5f, vec3(1e-4f));
        auto shape = std::make_unique<btBoxShape>(ToBt(half));
        // The default margin would round thin boxes; keep it inside the smallest half edge.
        shape->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
        return shape;
    }
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&c))
        return std::make_unique<btSphereShape>(std::max(sphere->radius * MaxAbs(s), 1e-4f));
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
        const int axis = std::clamp(cap->direction, 0, 2);
        const float along = s[axis];
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float r = std::max(cap->radius * across, 1e-4f);
        // A capsule shorter than its two caps is a sphere.
        const float straight = std::max(cap->height * along - 2 * r, 0.0f);
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
        return std::make_unique<btCapsuleShape>(r, straight);
    }
    return std::make_unique<btSphereShape>(1e-4f);  // an unknown collider kind: a point
}

// A mesh collider's triangles, scaled, in a bounding-volume tree; null (with the reason logged)
// when there are none to build from.
std::unique_ptr<btCollisionShape> MakeMeshShape(const MeshCollider& c, vec3 scale,
                                                std::unique_ptr<btTriangleMesh>& data) {
    const Mesh& m = c.shapeMesh();
    if (m.triangleCount() == 0) {
        const std::string why = MeshCollider::CheckLists(c.vertices, c.triangles);
        Log::Error("MeshCollider on '{}': {}; it collides with nothing", c.gameObject().path(),
                   why.empty() ? "no triangles" : why);
        return nullptr;
    }
    data = std::make_unique<btTriangleMesh>(true, false);
    data->preallocateIndices(static_cast<int>(m.indices.size()));
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
        data->addTriangle(ToBt(m.vertices[m.indices[i]] * scale),
                          ToBt(m.vertices[m.indices[i + 1]] * scale),
                          ToBt(m.vertices[m.indices[i + 2]] * scale), false);
    return std::make_unique<btBvhTriangleMeshShape>(data.get(), true);
}

// The point of triangle abc nearest p (Ericson, Real-Time Collision Detection 5.1.5).
vec3 ClosestOnTriangle(vec3 p, vec3 a, vec3 b, vec3 c) {
    const vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

btTransform PoseOf(const Transform& t) {
    return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The system

PhysicsWorld::PhysicsWorld() : impl_((UseBulletArena(), std::make_unique<Impl>())) {
    matrix_.fill(0xffffffffu);
    impl_->world.setGravity(ToBt(gravity_));
    // Static colliders only change their bounds when they move; moving ones are updated one by one.
    impl_->world.setForceUpdateAllAabbs(false);
    // The solver meets each island's contacts sorted by body (see CacheOrderDispatcher).
    impl_->world.getDispatchInfo().m_deterministicOverlappingPairs = true;
}

PhysicsWorld::~PhysicsWorld() {
    Shutdown();
}

void PhysicsWorld::Shutdown() {
    pairs_.clear();
    while (!bodies_.empty()) Remove(*bodies_.back()->collider, false);
}

PhysicsWorld* PhysicsWorld::Current() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::SetGravity(vec3 g) {
    gravity_ = g;
    impl_->world.setGravity(ToBt(g));
    for (auto& b : bodies_)
        if (b->rigidbody && b->gravity && !b->rigidbody->isKinematic) {
            b->rigid()->setGravity(ToBt(g));
            b->rigid()->activate(true);
        }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    auto set = [&](int row, int col) {
        if (ignore)
            matrix_[row] &= ~(1u << col);
        else
            matrix_[row] |= 1u << col;
    };
    set(a, b);
    set(b, a);
    filtersDirty_ = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (matrix_[a] & (1u << b)) == 0;
}

void PhysicsWorld::TakeMovingLayers() {
    // Layers as the objects have them now, not as the last step filtered them.
    movingLayers_ = 0;
    for (auto& list : impl_->movingByLayer) list.clear();
    for (const auto& b : bodies_) {
        auto* proxy = static_cast<btDbvtProxy*>(b->proxy);
        if (!proxy || proxy->stage == btDbvtBroadphase::STAGECOUNT) continue;
        const int layer = std::clamp(*b->objectLayer, 0, 31);
        movingLayers_ |= 1u << layer;
        impl_->movingByLayer[static_cast<size_t>(layer)].push_back(proxy);
    }
    movingLayersKnown_ = true;
}

// Up to this many moving proxies on a ray's layers are looked at one by one.
constexpr size_t kFewMoving = 8;

void PhysicsWorld::PrepareRay(int layerMask) {
    if (!movingLayersKnown_) TakeMovingLayers();
    QueryBroadphase& bp = impl_->broadphase;
    const uint32_t wanted = static_cast<uint32_t>(layerMask) & movingLayers_;
    bp.movingFewLists = 0;
    size_t few = 0;
    for (uint32_t bits = wanted; bits != 0 && few <= kFewMoving; bits &= bits - 1) {
        const auto& list = impl_->movingByLayer[static_cast<size_t>(std::countr_zero(bits))];
        few += list.size();
        bp.movingFew[bp.movingFewLists++] = &list;
    }
    bp.restingOnly = few <= kFewMoving;
    if (!bp.restingOnly) bp.movingFewLists = 0;
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) {
    // By handle: a collider destroyed meanwhile matches nothing, and nothing is looked up.
    const bool fromA = a.ignored_.size() <= b.ignored_.size();
    const auto& list = fromA ? a.ignored_ : b.ignored_;
    const Handle other = (fromA ? b : a).handle();
    return std::any_of(list.begin(), list.end(),
                       [&](const Ref<Collider>& r) { return r.handle() == other; });
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b || GetIgnoreCollision(a, b) == ignore) return;
    for (auto [self, partner] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        auto& list = self->ignored_;
        Collider* other = partner;  // a lambda may not capture a structured binding in clang 14
        // Entries of destroyed colliders go whenever the list changes.
        std::erase_if(list, [&](const Ref<Collider>& r) { return !r || r == other; });
        if (ignore) list.emplace_back(other);
    }
    if (!a.body_ || !b.body_ || a.body_->owner != b.body_->owner) return;
    btCollisionObject* oa = a.body_->object.get();
    btCollisionObject* ob = b.body_->object.get();
    oa->setIgnoreCollisionCheck(ob, ignore);
    ob->setIgnoreCollisionCheck(oa, ignore);
    if (!ignore) return;
    // Their contact goes now (the next step's diff sends the exits of an overlap it was); the
    // broadphase pair stays, Bullet just no longer looks into it.
    Impl& impl = *a.body_->owner->impl_;
    btOverlappingPairCache* cache = impl.broadphase.getOverlappingPairCache();
    if (btBroadphasePair* pair =
            cache->findPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle()))
        cache->cleanOverlappingPair(*pair, &impl.dispatcher);
}

// Bullet's side of the colliders a body in the world ignores, and theirs of it: set when it comes
// in, taken back when it leaves (Bullet keeps the objects' addresses).
void PhysicsWorld::MeetIgnored(Collider& c, bool ignore) {
    btCollisionObject* self = c.body_->object.get();
    for (const Ref<Collider>& r : c.ignored_)
        if (Collider* o = r.get(); o && o->body_ && o->body_->owner == this) {
            self->setIgnoreCollisionCheck(o->body_->object.get(), ignore);
            o->body_->object->setIgnoreCollisionCheck(self, ignore);
        }
}

int PhysicsWorld::MaskOf(int layer) const {
    return static_cast<int>(matrix_[layer]);
}

void PhysicsWorld::RoomForRecords(int layer) {
    // bodies_ has room for every collider that is in or has been made ready to come in; the
    // lists a step and a ray fill follow it, so a pooled copy switched on grows none of them.
    Impl& impl = *impl_;
    const uint32_t bit = 1u << std::clamp(layer, 0, 31);
    const size_t room = bodies_.capacity();
    if (room == impl.roomFor && (impl.layersWithRoom & bit)) return;
    impl.layersWithRoom |= bit;
    impl.roomFor = room;
    // Grown by doubling: a pool readying its copies one by one copies each list a few times only.
    auto grow = [](auto& list, size_t n) {
        if (list.capacity() < n) list.reserve(std::max(n, 2 * list.capacity()));
    };
    for (uint32_t bits = impl.layersWithRoom; bits != 0; bits &= bits - 1)
        grow(impl.movingByLayer[static_cast<size_t>(std::countr_zero(bits))], room);
    // About one contact a body at rest on the ground; a collapse's rubble piles on that.
    for (auto* list : {&pairs_, &scratchPairs_, &entered_, &exited_, &endedPairs_})
        grow(*list, 2 * room);
}

void PhysicsWorld::ReserveBody(Collider& c) {
    if (c.body_ || c.spare_) return;
    c.spare_.reset(new PhysicsBody);
    // Room for every collider ever made ready to be in at once, on top of those in now.
    ++readied_;
    if (const size_t n = bodies_.size() + readied_; bodies_.capacity() < n)
        bodies_.reserve(std::max(n, 2 * bodies_.capacity()));
    RoomForRecords(c.gameObject().layer);
}

void PhysicsWorld::Add(Collider& c) {
    Build(c, c.GetComponent<Rigidbody>());
}

void PhysicsWorld::Build(Collider& c, Rigidbody* rb) {
    if (c.body_) return;
    // The record the collider kept from its last time in (or was given ahead): a pooled copy
    // switched on and off again and again makes no new one.
    std::unique_ptr<PhysicsBody> body(c.spare_.release());
    if (!body) body = std::make_unique<PhysicsBody>();
    PhysicsBody& b = *body;
    b.collider = &c;
    b.owner = this;
    b.rigidbody = rb;
    b.transform = &c.transform();
    b.objectLayer = &c.gameObject().layer;
    const Transform& t = c.transform();
    const vec3 scale = t.lossyScale();
    if (auto* mc = dynamic_cast<MeshCollider*>(&c)) {
        // Bullet's triangle meshes cannot move: the body stays out of it.
        if (rb)
            Log::Warn("MeshCollider on '{}' is static; its Rigidbody is ignored",
                      c.gameObject().path());
        if (mc->vertices.empty() && !mc->triangles.empty())
            Log::Warn(
                "MeshCollider on '{}' has triangles but no vertices; it is the primitive mesh",
                c.gameObject().path());
        rb = nullptr;
        b.rigidbody = nullptr;
        mc->Bake();
        b.inner = MakeMeshShape(*mc, scale, b.triangles);
        if (!b.inner) b.inner = std::make_unique<btSphereShape>(1e-4f);
    } else {
        b.inner = MakeShape(c, scale);
    }
    b.offset = c.center * scale;
    if (b.offset != vec3(0)) {
        auto compound = std::make_unique<btCompoundShape>(false, 1);
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(b.offset)),
                                b.inner.get());
        b.shape = std::move(compound);
    } else {
        b.shape = std::move(b.inner);
    }
    b.layer = std::clamp(c.gameObject().layer, 0, 31);
    b.lastPosition = t.position();
    b.lastRotation = t.rotation();
    if (rb) {
        const bool kinematic = rb->isKinematic;
        const float mass = kinematic ? 0.0f : std::max(rb->mass, 1e-6f);
        btVector3 inertia(0, 0, 0);
        if (!kinematic) b.shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.shape.get(), inertia);
        info.m_startWorldTransform = PoseOf(t);
        auto r = std::make_unique<btRigidBody>(info);
        if (kinematic) {
            r->setCollisionFlags(r->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            r->setActivationState(DISABLE_DEACTIVATION);
        } else {
            r->setLinearVelocity(ToBt(rb->velocity_));
            r->setAngularVelocity(ToBt(rb->angularVelocity_));
            r->applyCentralForce(ToBt(rb->pendingForce_));
            rb->pendingForce_ = vec3(0);
        }
        if (!rb->useGravity) r->setFlags(r->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.mass = mass;
        b.gravity = rb->useGravity;
        b.kinematic = kinematic;
        b.rigidObject = r.get();
        b.object = std::move(r);
    } else {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(b.shape.get());
        o->setWorldTransform(PoseOf(t));
        o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        // Asleep, so two overlapping static colliders never make a pair.
        o->setActivationState(ISLAND_SLEEPING);
        b.object = std::move(o);
    }
    b.trigger = c.isTrigger;
    if (c.isTrigger)
        b.object->setCollisionFlags(b.object->getCollisionFlags() |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
    b.object->setUserPointer(&c);
    const int groupBits = static_cast<int>(1u << b.layer);
    if (btRigidBody* r = b.rigid())
        impl_->world.addRigidBody(r, groupBits, MaskOf(b.layer));
    else
        impl_->world.addCollisionObject(b.object.get(), groupBits, MaskOf(b.layer));
    b.proxy = b.object->getBroadphaseHandle();
    c.body_ = &b;
    NextBodiesEpoch();
    if (!c.ignored_.empty()) MeetIgnored(c, true);
    bodies_.push_back(std::move(body));
    RoomForRecords(b.layer);
    movingLayersKnown_ = false;  // a new proxy starts among the moving ones
}

void PhysicsWorld::Remove(Collider& c, bool sendExits) {
    PhysicsBody* b = c.body_;
    if (!b || b->owner != this) return;
    // Remember where a dynamic body was going, for the body that may replace it.
    if (Rigidbody* rb = b->rigidbody; rb && b->rigid()) {
        rb->velocity_ = FromBt(b->rigid()->getLinearVelocity());
        rb->angularVelocity_ = FromBt(b->rigid()->getAngularVelocity());
    }
    if (!c.ignored_.empty()) MeetIgnored(c, false);
    if (btRigidBody* r = b->rigid())
        impl_->world.removeRigidBody(r);
    else
        impl_->world.removeCollisionObject(b->object.get());
    c.body_ = nullptr;
    NextBodiesEpoch();
    movingLayersKnown_ = false;  // its proxy is gone from the lists
    auto it =
        std::find_if(bodies_.begin(), bodies_.end(), [&](const auto& p) { return p.get() == b; });
    if (it != bodies_.end()) {
        std::swap(*it, bodies_.back());
        // The Bullet side goes (the object before the shapes it uses); the collider keeps the
        // record for its next time in.
        PhysicsBody& spare = *bodies_.back();
        spare.object.reset();
        spare.inner.reset();
        spare.shape.reset();
        spare.triangles.reset();
        spare = PhysicsBody{};
        c.spare_.reset(bodies_.back().release());
        bodies_.pop_back();
    }
    // Pairs the collider was in end now; the other side hears of it. The ended pairs go onto the
    // end of a kept list (an exit handler may remove another collider, which adds its own past
    // these and takes them off again).
    const size_t from = endedPairs_.size();
    for (size_t i = 0; i < pairs_.size();) {
        Pair& p = pairs_[i];
        if (p.a.get() == &c || p.b.get() == &c || !p.a || !p.b) {
            endedPairs_.push_back(p);
            pairs_[i] = pairs_.back();
            pairs_.pop_back();
            pairsSorted_ = false;
        } else {
            ++i;
        }
    }
    const size_t to = endedPairs_.size();
    for (size_t i = from; sendExits && i < to; ++i) {
        const Pair p = endedPairs_[i];  // a copy: the list may grow while it is told
        Collider* other = p.a.get() == &c ? p.b.get() : p.a.get();
        if (!other || other == &c) continue;
        Pair toOther{Ref<Collider>(&c), Ref<Collider>(other), p.trigger};
        Deliver(toOther, false);
    }
    endedPairs_.resize(from);
}

void PhysicsWorld::Rebuild(Collider& c, Rigidbody* body) {
    Remove(c, false);
    Build(c, body);
}

void PhysicsWorld::Adopt() {
    adopted_ = true;
    World* w = World::CurrentOrNull();
    if (!w) return;
    std::vector<Collider*> all;
    w->FindAll<Collider>(all);
    for (Collider* c : all)
        if (c->enabled() && !c->body_) Add(*c);
}

void PhysicsWorld::RefreshFilters() {
    for (auto& b : bodies_) {
        const int layer = std::clamp(*b->objectLayer, 0, 31);
        if (!filtersDirty_ && layer == b->layer) continue;
        b->layer = layer;
        btBroadphaseProxy* proxy = b->proxy;
        proxy->m_collisionFilterGroup = static_cast<int>(1u << layer);
        proxy->m_collisionFilterMask = MaskOf(layer);
        // Pairs made under the old filter go; the next step finds the ones that still apply.
        impl_->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &impl_->dispatcher);
    }
    filtersDirty_ = false;
}

void PhysicsWorld::PushPoses() {
    for (auto& bp : bodies_) {
        PhysicsBody& b = *bp;
        const Transform& t = *b.transform;
        const vec3 p = t.position();
        const quat q = t.rotation();
        Rigidbody* rb = b.rigidbody;
        btRigidBody* r = b.rigid();
        // A collider switched between trigger and solid since the last step.
        if (b.collider->isTrigger != b.trigger) {
            b.trigger = b.collider->isTrigger;
            b.object->setCollisionFlags(b.object->getCollisionFlags() ^
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        if (rb && r) {
            // Settings changed since the last step.
            if (rb->isKinematic != b.kinematic) {
                Collider& c = *b.collider;
                Rebuild(c, rb);
                return PushPoses();  // the body list changed under us
            }
            if (!rb->isKinematic) {
                const float mass = std::max(rb->mass, 1e-6f);
                if (mass != b.mass) {
                    btVector3 inertia;
                    b.shape->calculateLocalInertia(mass, inertia);
                    r->setMassProps(mass, inertia);
                    r->updateInertiaTensor();
                    b.mass = mass;
                }
                if (rb->useGravity != b.gravity) {
                    b.gravity = rb->useGravity;
                    r->setFlags(b.gravity ? r->getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                          : r->getFlags() | BT_DISABLE_WORLD_GRAVITY);
                    r->setGravity(b.gravity ? ToBt(gravity_) : btVector3(0, 0, 0));
                    r->activate(true);
                }
                if (rb->drag != b.drag || rb->angularDrag != b.angularDrag) {
                    // Bullet damps by (1 - d)^dt; pick d so one step slows by 1 / (1 + drag dt).
                    auto damping = [&](float drag) {
                        drag = std::max(drag, 0.0f);
                        return 1.0f - std::pow(1.0f + drag * fixedDt_, -1.0f / fixedDt_);
                    };
                    r->setDamping(damping(rb->drag), damping(rb->angularDrag));
                    b.drag = rb->drag;
                    b.angularDrag = rb->angularDrag;
                }
                if (rb->constraints != b.constraints) {
                    const int k = rb->constraints;
                    using namespace RigidbodyConstraints;
                    r->setLinearFactor(btVector3(k & FreezePositionX ? 0 : 1,
                                                 k & FreezePositionY ? 0 : 1,
                                                 k & FreezePositionZ ? 0 : 1));
                    r->setAngularFactor(btVector3(k & FreezeRotationX ? 0 : 1,
                                                  k & FreezeRotationY ? 0 : 1,
                                                  k & FreezeRotationZ ? 0 : 1));
                    // Bullet only scales what it adds; what the body already has must go too.
                    r->setLinearVelocity(r->getLinearVelocity() * r->getLinearFactor());
                    r->setAngularVelocity(r->getAngularVelocity() * r->getAngularFactor());
                    b.constraints = k;
                }
                if (rb->collisionDetectionMode != b.mode) {
                    b.mode = rb->collisionDetectionMode;
                    float radius = 0;
                    if (b.mode != CollisionDetectionMode::Discrete) {
                        btVector3 lo, hi;
                        b.inner ? b.inner->getAabb(btTransform::getIdentity(), lo, hi)
                                : b.shape->getAabb(btTransform::getIdentity(), lo, hi);
                        const btVector3 e = (hi - lo) * 0.5f;
                        radius = std::min({e.x(), e.y(), e.z()});
                    }
                    // Swept once it moves more than half its thinnest size in a step.
                    r->setCcdMotionThreshold(radius * 0.5f);
                    r->setCcdSweptSphereRadius(radius * 0.5f);
                }
            }
            if (p == b.lastPosition && q == b.lastRotation) continue;
            // Kinematic bodies follow their transform; a dynamic one moved by game code is placed.
            r->setWorldTransform(PoseOf(t));
            if (!rb->isKinematic) {
                r->setInterpolationWorldTransform(PoseOf(t));
                r->activate(true);
            } else {
                r->setUserIndex2(impl_->world.step);
            }
            impl_->world.updateSingleAabb(r);
        } else {
            if (p == b.lastPosition && q == b.lastRotation) continue;
            b.object->setWorldTransform(PoseOf(t));
            impl_->world.updateSingleAabb(b.object.get());
        }
        b.lastPosition = p;
        b.lastRotation = q;
    }
}

void PhysicsWorld::PullPoses() {
    for (auto& bp : bodies_) {
        PhysicsBody& b = *bp;
        // Kinematic as built: game code has not run since the push made it so.
        btRigidBody* r = b.rigid();
        if (!r || b.kinematic || !r->isActive()) continue;
        const btTransform& w = r->getWorldTransform();
        const vec3 p = FromBt(w.getOrigin());
        const quat q = FromBt(w.getRotation());
        Transform& t = *b.transform;
        t.SetPositionAndRotation(p, q);
        // Read back what the transform holds, so the next push sees no outside move.
        b.lastPosition = t.position();
        b.lastRotation = t.rotation();
    }
}

void PhysicsWorld::DiffPairs() {
    // The lists are the world's own and only ever grow: a step allocates nothing once as many
    // pairs have touched as ever will.
    std::vector<Pair>& now = scratchPairs_;
    now.clear();
    btDispatcher& d = impl_->dispatcher;
    for (int i = 0, n = d.getNumManifolds(); i < n; ++i) {
        btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const int contacts = m->getNumContacts();
        if (contacts == 0) continue;
        auto* ca = static_cast<Collider*>(m->getBody0()->getUserPointer());
        auto* cb = static_cast<Collider*>(m->getBody1()->getUserPointer());
        if (!ca || !cb) continue;
        const bool trigger = ca->isTrigger || cb->isTrigger;
        if (trigger) {
            // A trigger counts only real overlap, not the margin Bullet keeps points within.
            bool inside = false;
            for (int k = 0; k < contacts && !inside; ++k)
                inside = m->getContactPoint(k).getDistance() <= 0;
            if (!inside) continue;
        }
        // Ordered by handle, not address, so contact callbacks come in the same order every run.
        if (cb->handle().slot < ca->handle().slot) std::swap(ca, cb);
        now.push_back(Pair{Ref<Collider>(ca), Ref<Collider>(cb), trigger});
    }
    // Ordered by handle, not address (the same order every run); the kind is part of a pair: a
    // collider made a trigger mid-contact ends the collision and enters as a trigger.
    auto key = [](const Pair& p) {
        return std::make_tuple(p.a.handle().slot, p.b.handle().slot, p.trigger);
    };
    auto less = [&](const Pair& x, const Pair& y) { return key(x) < key(y); };
    std::sort(now.begin(), now.end(), less);
    now.erase(std::unique(now.begin(), now.end(),
                          [](const Pair& x, const Pair& y) { return x.a == y.a && x.b == y.b; }),
              now.end());
    // Last step's list is as it left it unless a collider has left since (its pairs were taken
    // out of the middle).
    if (!pairsSorted_) std::sort(pairs_.begin(), pairs_.end(), less);
    pairsSorted_ = true;
    entered_.clear();
    exited_.clear();
    std::set_difference(now.begin(), now.end(), pairs_.begin(), pairs_.end(),
                        std::back_inserter(entered_), less);
    std::set_difference(pairs_.begin(), pairs_.end(), now.begin(), now.end(),
                        std::back_inserter(exited_), less);
    pairs_.swap(now);  // the old list becomes next step's scratch
    // Handlers may destroy what they are told about; the world keeps it until they are done.
    std::optional<WalkGuard> guard;
    if (World* w = World::CurrentOrNull()) guard.emplace(*w);
    for (const Pair& p : exited_) Deliver(p, false);
    for (const Pair& p : entered_) Deliver(p, true);
}

void PhysicsWorld::Deliver(const Pair& p, bool enter) {
    // Each side hears of the other; a side gone meanwhile hears nothing.
    // The handlers are gathered onto the end of a list kept between steps; one a handler sets off
    // in turn gathers past them and gives its share back, so a delivery allocates nothing.
    auto tell = [&](const Ref<Collider>& self, const Ref<Collider>& other) {
        Collider* s = self.get();
        if (!s || !other || s->gameObject().destroyed()) return;
        if (p.trigger) {
            const size_t from = triggerHandlers_.size();
            s->gameObject().GetComponents<ITriggerHandler>(triggerHandlers_);
            const size_t to = triggerHandlers_.size();
            for (size_t i = from; i < to && other; ++i) {
                ITriggerHandler* h = triggerHandlers_[i];
                enter ? h->OnTriggerEnter(*other.get()) : h->OnTriggerExit(*other.get());
            }
            triggerHandlers_.resize(from);
        } else {
            const size_t from = collisionHandlers_.size();
            s->gameObject().GetComponents<ICollisionHandler>(collisionHandlers_);
            const size_t to = collisionHandlers_.size();
            for (size_t i = from; i < to && other; ++i) {
                ICollisionHandler* h = collisionHandlers_[i];
                enter ? h->OnCollisionEnter(*other.get()) : h->OnCollisionExit(*other.get());
            }
            collisionHandlers_.resize(from);
        }
    };
    tell(p.a, p.b);
    tell(p.b, p.a);
}

void PhysicsWorld::PhysicsStep(float fixedDt) {
    if (fixedDt <= 0) return;
    fixedDt_ = fixedDt;
    if (!adopted_) Adopt();
    ++impl_->world.step;
    RefreshFilters();
    PushPoses();
    impl_->world.stepSimulation(fixedDt, 0, fixedDt);
    movingLayersKnown_ = false;  // proxies moved, woke, or came to rest
    PullPoses();
    DiffPairs();
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {
bool Admits(const btCollisionObject* o, int layerMask, bool hitTriggers) {
    auto* c = static_cast<const Collider*>(o->getUserPointer());
    if (!c) return false;
    if (!hitTriggers && c->isTrigger) return false;
    const int layer = std::clamp(c->gameObject().layer, 0, 31);
    return (static_cast<uint32_t>(layerMask) & (1u << layer)) != 0;
}

// Queries filter by the caller's layer mask alone: the objects' own group masks are for contacts.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, int mask, bool triggers)
        : ClosestRayResultCallback(from, to), layerMask(mask), hitTriggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Admits(static_cast<const btCollisionObject*>(proxy->m_clientObject), layerMask,
                      hitTriggers);
    }
    int layerMask;
    bool hitTriggers;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const btCollisionObject* probe, int mask, bool triggers,
                    std::vector<Collider*>& found)
        : probe(probe), layerMask(mask), hitTriggers(triggers), out(found) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != probe && Admits(o, layerMask, hitTriggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0) return 0;
        const btCollisionObject* o =
            w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
        auto* c = static_cast<Collider*>(o->getUserPointer());
        if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        return 0;
    }
    const btCollisionObject* probe;
    int layerMask;
    bool hitTriggers;
    std::vector<Collider*>& out;
};
}  // namespace

bool PhysicsWorld::Raycast(vec3 origin, vec3 direction, float maxDistance, int layerMask,
                           RaycastHit& hit, QueryTriggerInteraction triggers) {
    if (!adopted_) Adopt();
    const float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance > 0)) return false;
    const float dist = std::min(maxDistance, kMaxRayDistance);
    const vec3 to = origin + direction / len * dist;
    const bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal
                                 ? queriesHitTriggers
                                 : triggers == QueryTriggerInteraction::Collide;
    RayCallback cb(ToBt(origin), ToBt(to), layerMask, hitTriggers);
    PrepareRay(layerMask);
    impl_->world.rayTest(ToBt(origin), ToBt(to), cb);
    impl_->broadphase.restingOnly = false;
    if (!cb.hasHit()) return false;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = glm::normalize(FromBt(cb.m_hitNormalWorld));
    hit.distance = cb.m_closestHitFraction * dist;
    hit.collider = static_cast<Collider*>(cb.m_collisionObject->getUserPointer());
    return true;
}

size_t PhysicsWorld::OverlapSphere(vec3 center, float radius, int layerMask,
                                   std::vector<Collider*>& out) {
    out.clear();
    if (!adopted_) Adopt();
    if (!(radius >= 0)) return 0;
    btSphereShape shape(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCallback cb(&probe, layerMask, queriesHitTriggers, out);
    impl_->world.contactTest(&probe, cb);
    return out.size();
}

size_t PhysicsWorld::OverlapBox(vec3 center, vec3 halfExtents, quat rotation, int layerMask,
                                std::vector<Collider*>& out) {
    out.clear();
    if (!adopted_) Adopt();
    if (!(halfExtents.x >= 0 && halfExtents.y >= 0 && halfExtents.z >= 0)) return 0;
    btBoxShape shape(ToBt(glm::max(halfExtents, vec3(1e-4f))));
    shape.setMargin(0);
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(ToBt(rotation), ToBt(center)));
    OverlapCallback cb(&probe, layerMask, queriesHitTriggers, out);
    impl_->world.contactTest(&probe, cb);
    return out.size();
}

namespace Physics {
bool Raycast(vec3 origin, vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
             QueryTriggerInteraction triggers) {
    PhysicsWorld* pw = PhysicsWorld::Current();
    return pw && pw->Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}
size_t OverlapSphere(vec3 center, float radius, std::vector<Collider*>& out, int layerMask) {
    out.clear();
    PhysicsWorld* pw = PhysicsWorld::Current();
    return pw ? pw->OverlapSphere(center, radius, layerMask, out) : 0;
}
size_t OverlapBox(vec3 center, vec3 halfExtents, std::vector<Collider*>& out, quat rotation,
                  int layerMask) {
    out.clear();
    PhysicsWorld* pw = PhysicsWorld::Current();
    return pw ? pw->OverlapBox(center, halfExtents, rotation, layerMask, out) : 0;
}

vec3 ClosestPoint(const Collider& c, vec3 point) {
    const Transform& t = c.transform();
    const vec3 s = glm::abs(t.lossyScale());
    const quat q = t.rotation();
    const vec3 centre = t.position() + q * (c.center * t.lossyScale());
    const vec3 local = glm::inverse(q) * (point - centre);  // in the collider's unscaled frame
    vec3 nearest = local;
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        const vec3 half = box->size * s * 0.5f;
        nearest = glm::clamp(local, -half, half);
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        const float r = sphere->radius * MaxAbs(s);
        const float d = glm::length(local);
        if (d > r) nearest = local * (r / d);
    } else if (auto* mc = dynamic_cast<const MeshCollider*>(&c)) {
        // The nearest point of the surface, inside or out: a mesh need not be closed.
        const Mesh& m = mc->shapeMesh();
        const vec3 ms = t.lossyScale();  // signed, as the shape was built
        float best = std::numeric_limits<float>::infinity();
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            const vec3 p = ClosestOnTriangle(local, m.vertices[m.indices[i]] * ms,
                                             m.vertices[m.indices[i + 1]] * ms,
                                             m.vertices[m.indices[i + 2]] * ms);
            const vec3 d = p - local;
            if (const float d2 = glm::dot(d, d); d2 < best) {
                best = d2;
                nearest = p;
            }
        }
    } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
        const int axis = std::clamp(cap->direction, 0, 2);
        const float r = cap->radius * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float halfStraight = std::max(cap->height * s[axis] * 0.5f - r, 0.0f);
        vec3 onAxis{0};
        onAxis[axis] = std::clamp(local[axis], -halfStraight, halfStraight);
        const vec3 off = local - onAxis;
        const float d = glm::length(off);
        if (d > r) nearest = onAxis + off * (r / d);
    }
    return centre + q * nearest;
}
}  // namespace Physics
